// Opening a document: appending to an old one and the header sections.
#pragma once

#include <string>

#include "printer/output_file.h"

namespace vx {

enum class AppendResult {
  Appended,   // the old pages were copied; the document continues them
  Abandoned,  // the old file was kept aside as well; the output is empty and open
  Failed,     // no file beside the old one, or the old one could not be kept: no document
};

// Extend the existing file of the document's name.  The new document is
// written beside it (the context's replacement) and takes its name at
// wrap-up.
AppendResult ps_append();

// Close the document written beside an old one and remove it: the old
// document keeps its name.
void ps_drop_replacement();

// Header comments, prolog and setup of a new document.
void ps_write_header(OutputFile& out);
void ps_write_prolog(OutputFile& out);
void ps_write_setup(OutputFile& out);

// The current time as the 24-character date form, without the newline.
std::string ps_date_now();

}  // namespace vx
