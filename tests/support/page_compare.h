// Pictures of printed pages for the tests: a page rendered by the tools the
// tests trust (Ghostscript for PostScript, Ghostscript and poppler for PDF,
// librsvg and a headless browser for SVG) into a grey image, its lit (dark
// enough) pixels, and the comparison of two pages' lit pixels both ways:
// each lit pixel of one has a lit pixel of the other within a distance.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

// A picture reduced to which pixels are lit.
struct LitPage {
  int width = 0, height = 0;
  std::vector<unsigned char> lit;  // 1: lit; row after row from the top
  std::string error;               // why there is no picture (what the renderer said)

  bool ok() const { return error.empty() && width > 0 && height > 0; }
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

// A binary PGM of 8 bits: its grey levels (0 black, 255 white), row after
// row from the top; error says why there are none.
struct GreyPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  std::string error;
};
GreyPicture read_pgm(const std::string& path);

// Grey pictures read from a binary PGM or a PNG (any colour type, composed
// on white); a PNG needs the host library's PNG support.
LitPage lit_pixels_of_pgm(const std::string& path, int lit_below = kLitBelow);
LitPage lit_pixels_of_png(const std::string& path, int lit_below = kLitBelow);

// The renderers of PostScript and PDF, without anti-aliasing.
enum class Renderer { GhostscriptPs, GhostscriptPdf, Poppler };
const char* renderer_name(Renderer r);
bool have_renderer(Renderer r);

struct RenderSettings {
  int page = 1;  // from 1
  int dpi = 72;
  // The page a PostScript document is drawn on (its documents name no
  // paper); a PDF is drawn on its own media box.
  double width_pt = 612, height_pt = 792;
  int lit_below = 128;
};
LitPage render(Renderer r, const std::string& document, const std::string& work_dir, const RenderSettings& settings);
inline LitPage render(Renderer r, const std::string& document, const std::string& work_dir, int page = 1,
                      int dpi = 72) {
  return render(r, document, work_dir, RenderSettings{.page = page, .dpi = dpi});
}

// An SVG page rendered by librsvg at dpi, and by the browser at 96 dots per
// inch (CSS pixels) in a window of the page's size; lit below kLitBelow.
LitPage render_svg_rsvg(const std::string& svg, const std::string& work_dir, int dpi);
LitPage render_svg_chromium(const std::string& svg, const std::string& work_dir, double width_pt,
                            double height_pt);

// The lit pixels of each page with no lit pixel of the other within radius
// pixels in either direction; pages of different sizes differ.  With
// slivers_forgiven, a sliver is not held against the other page: a patch
// of at most kSliverPixels lit pixels, one pixel across (the last bit of a
// dash, an edge along a clip), thinner than a pixel on the page, which
// renderers light or leave by their own pixel rules.
struct CompareSettings {
  int radius = 2;
  bool slivers_forgiven = false;
};
inline constexpr int kSliverPixels = 6;
struct PageDifference {
  long lit_a = 0, lit_b = 0;
  long only_a = 0, only_b = 0;
  std::string example;  // where the first misses lie, for the message
  bool same() const { return only_a == 0 && only_b == 0; }
};
PageDifference compare_lit(const LitPage& a, const LitPage& b, const CompareSettings& settings = {});

// qpdf --check of a file: true when it passes; what it said in log.
bool qpdf_check(const std::string& path, std::string& log);
// The number of pages of a PDF by qpdf, -1 when it cannot tell.
int pdf_page_count(const std::string& path);

}  // namespace vxtest
