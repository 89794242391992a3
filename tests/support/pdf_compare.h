// Pages rendered by the tools the tests trust (Ghostscript for PostScript,
// Ghostscript and poppler for PDF) as one-bit pictures, and the comparison
// of two pictures' lit pixels both ways within a distance.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

// A page as lit and unlit pixels: lit where the grey is below the
// threshold.  Row 0 is the top of the page.
struct LitPage {
  int width = 0, height = 0;
  std::vector<unsigned char> lit;  // 1: lit
  std::string log;                 // what the renderer said, when it failed
  bool ok = false;

  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] != 0;
  }
  long count() const;
};

// A binary grey picture (P5), thresholded; not ok when it cannot be read.
LitPage read_pgm(const std::string& path, int threshold = 128);

enum class Renderer { GhostscriptPs, GhostscriptPdf, Poppler };
const char* renderer_name(Renderer r);
bool have_renderer(Renderer r);

// Page page (from 1) of a document at dpi dots per inch, without
// anti-aliasing.  PostScript is rendered on a letter page (its documents
// name no paper); a PDF on its own media box.
LitPage render(Renderer r, const std::string& document, const std::string& work_dir, int page = 1,
               int dpi = 72);

// Lit pixels of one page with no lit pixel of the other within radius
// (Chebyshev distance), each way; an example of each for the message.  A
// sliver is not held against the other page: a patch of at most
// kSliverPixels lit pixels, one pixel across (the last bit of a dash, an
// edge along a clip), thinner than a pixel on the page, which renderers
// light or leave by their own pixel rules.
struct PageDifference {
  long lit_a = 0, lit_b = 0;
  long only_a = 0, only_b = 0;
  std::string example;
  bool same() const { return only_a == 0 && only_b == 0; }
};
PageDifference compare_lit(const LitPage& a, const LitPage& b, int radius = 2);
inline constexpr int kSliverPixels = 6;

// qpdf --check of a file: true when it passes; what it said in log.
bool qpdf_check(const std::string& path, std::string& log);
// The number of pages of a PDF by qpdf, -1 when it cannot tell.
int pdf_page_count(const std::string& path);

}  // namespace vxtest
