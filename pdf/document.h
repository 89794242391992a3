// The PDF document: its file (new, or an old one extended by an incremental
// update), its numbered objects with their byte offsets, the page tree,
// the cross-reference table and the trailer.
#pragma once

#include <string>
#include <string_view>

#include "pdf/fonts.h"
#include "pdf/state.h"

namespace vx {

// Begin a document under the printgraph's name, or open the old file it
// extends.  False after reporting when there is none to write to (an old
// file that cannot be extended is left as it was).
bool pdf_open_document(PdfState& s);

// The next free object number.
int pdf_new_object(PdfDocument& doc);
// Bytes of the document, in order: held back while an old file is
// extended, else written to the file.
void pdf_put(PdfDocument& doc, std::string_view bytes);
// "n 0 obj", its offset noted; then the body; then "endobj".
void pdf_object(PdfDocument& doc, int n, std::string_view body);
// A stream object of compressed data with the dictionary entries extra
// (besides /Length and /Filter).
void pdf_stream_object(PdfDocument& doc, int n, std::string_view extra, std::string_view deflated);
// The object of a standard font, written once a document.
int pdf_font_object(PdfDocument& doc, StandardFont f);

// The page tree, the cross-reference section and the trailer, then the
// file's close, its report and the print command.  An old file whose
// extension failed to reach it is cut back to its old bytes.
void pdf_finish_document(PdfState& s);
// A printgraph abandoned part way: the file is closed; an old file keeps
// its old bytes alone, a new one is reported incomplete.  Takes no memory.
void pdf_abandon_document(PdfState& s);

// What the incremental update of an old file needs from it.
struct OldDocument {
  long long length = 0;
  long long xref = 0;   // offset of its last cross-reference section
  int size = 0;         // its trailer's /Size: the first new object number
  int root = 0, pages = 0, info = 0;
  std::vector<int> kids;
};
// Read the old file's structure from its bytes.  An empty result says why
// it cannot be extended (a message for the user).
std::string read_old_document(std::string_view bytes, OldDocument& old);

}  // namespace vx
