// Opening a document: appending to an old one and the header sections.
#pragma once

#include <string>

#include "printer/output_file.h"

namespace vx {

enum class AppendResult {
  Appended,   // the old pages were copied; the document continues them
  Abandoned,  // the old file was kept aside; the output is empty and open (or closed)
  Failed,     // the old file could not be moved aside: no document
};

// Extend the existing file of the document's name; how says how to create the
// new file.
AppendResult ps_append(OpenHow how);

// Header comments, prolog and setup of a new document.
void ps_write_header(OutputFile& out);
void ps_write_prolog(OutputFile& out);
void ps_write_setup(OutputFile& out);

// The current time as the 24-character date form, without the newline.
std::string ps_date_now();

}  // namespace vx
