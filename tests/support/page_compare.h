// Pictures of printed pages for the tests: a page rendered by Ghostscript,
// librsvg or a headless browser into a grey image, its lit (dark enough)
// pixels, and the comparison of two pages' lit pixels both ways: each lit
// pixel of one has a lit pixel of the other within a distance.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

// A picture reduced to which pixels are lit.
struct LitPage {
  int width = 0, height = 0;
  std::vector<char> lit;  // row after row from the top
  std::string error;      // why there is no picture; empty when there is one

  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
  }
  long count() const;
};

// A pixel is lit when its grey level (0 black, 255 white) is below this:
// anti-aliased lines of a fraction of a pixel count as well.
inline constexpr int kLitBelow = 224;

bool have_tool(const char* name);
// Whether PNG pictures can be read (the host library's PNG support).
bool can_read_png();

// Grey pictures read from a binary PGM or a PNG (any colour type, composed
// on white); a PNG needs the host library's PNG support.
LitPage lit_pixels_of_pgm(const std::string& path, int lit_below = kLitBelow);
LitPage lit_pixels_of_png(const std::string& path, int lit_below = kLitBelow);

// A page of width by height points rendered at dpi dots per inch, the file
// of the picture written into work_dir.
LitPage render_postscript(const std::string& doc, const std::string& work_dir, int dpi, double width_pt,
                          double height_pt);
LitPage render_svg_rsvg(const std::string& svg, const std::string& work_dir, int dpi);
// The browser renders at 96 dots per inch (CSS pixels).
LitPage render_svg_chromium(const std::string& svg, const std::string& work_dir, double width_pt,
                            double height_pt);

// The lit pixels of each page that have no lit pixel of the other within
// radius pixels (Euclidean).
struct PageDifference {
  long lit_a = 0, lit_b = 0;
  long a_not_in_b = 0, b_not_in_a = 0;
  std::string first_miss;  // where the first miss lies, for the message
};
PageDifference compare_lit(const LitPage& a, const LitPage& b, int radius = 2);

}  // namespace vxtest
