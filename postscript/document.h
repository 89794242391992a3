// Opening a document: appending to an old one and the header sections.
#pragma once

#include <string>

#include "postscript/stream.h"

namespace vx {

enum class AppendResult {
  Appended,   // the old pages were copied; the document continues them
  Abandoned,  // the old file was kept aside; the output is empty and open (or closed)
  Failed,     // the old file could not be moved aside: no document
};

// Extend the existing file ps.file_name; how says how to create the new file.
AppendResult ps_append(PsStream::Create how);

// Header comments, prolog and setup of a new document.
void ps_write_header(PsStream& out);
void ps_write_prolog(PsStream& out);
void ps_write_setup(PsStream& out);

// The current time as the 24-character date form, without the newline.
std::string ps_date_now();

}  // namespace vx
