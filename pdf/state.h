// What the PDF back-end keeps: the document being written (its file, the
// byte offset of every object, its pages) and the page being drawn (its
// content, the graphics state written into it, the pen).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pdf/compress.h"
#include "pdf/fonts.h"
#include "printer/output_file.h"
#include "printer/page_frame.h"

namespace vx {


// The graphics parameters as the page content last set them, in the
// block's own values; known is false after the state was put back (a new
// clip) or before anything was set.
struct WrittenState {
  bool known = false;
  float line_type = 0, line_width = 0, colour = 0;
};

// The page being drawn.
struct PdfPage {
  bool open = false;
  // The content, compressed as it is written.
  ContentCompressor deflated;
  // Standard fonts and image objects the content names.
  std::array<bool, kStandardFonts> fonts{};
  std::vector<int> images;
  // The clip rectangle in force, and the state under it.
  bool clip_known = false;
  std::array<double, 4> clip{};
  WrittenState written;
  // The pen of moves and lines (segments): a path is open, and where it is.
  bool path_open = false;
  bool pen_known = false;
  RasterSpot pen;
};

// The document being written.
struct PdfDocument {
  OutputFile out;
  std::string file_name;
  bool started = false;
  // The next drawing begins a new page.
  bool page_pending = true;
  // This document extends an old file: its new bytes are held back and
  // appended whole at the end, after the old bytes, which stay as they are.
  bool appending = false;
  std::string held;
  long long old_length = 0;
  long long old_xref = 0;   // where the old file's last cross-reference section is
  // Bytes of the file so far, old bytes included.
  long long offset = 0;
  // Where each object begins (by number); the objects below first_new are
  // the old file's, and only the page tree among them is written again.
  std::vector<long long> offsets;
  int first_new = 1;
  int root = 0, pages = 0, info = 0;
  std::vector<int> kids;  // every page object, old and new
  std::array<int, kStandardFonts> font_objects{};  // 0: not written yet
  // The frame of the printgraph being drawn.
  PageFrame frame;
};

struct PdfState {
  PdfDocument doc;
  PdfPage page;
  // Appending was asked for and granted for the open document; read by the
  // printgraph defaults of the next page (no print command by default).
  bool append = false;
};

}  // namespace vx
