// SVG pages drawn through the real driver look as the PostScript document
// of the same page: every kind of request is drawn into both, each page is
// rendered (librsvg for the SVG, Ghostscript for the PostScript, one page
// by a headless browser as well) and the lit pixels are compared both
// ways.  The files are well-formed XML and refer to nothing outside.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "support/driver_fixture.h"
#include "support/page_compare.h"

namespace {

namespace fs = std::filesystem;
using vxhost::Driver;

constexpr int kDpi = 96;
// The host's page: a letter page whose region leaves a quarter inch.
constexpr double kPageWidth = 612, kPageHeight = 792;

std::string int_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string real_bytes(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A colour table of the host's settings: n colours of 3 components, given
// colour by colour here and sent component by component.
char send_colours(Driver& d, char which, const std::vector<std::array<float, 3>>& colours) {
  std::string body(1, which);
  body += int_bytes(static_cast<std::int32_t>(colours.size()));
  body += int_bytes(3);
  for (int k = 0; k < 3; ++k)
    for (const auto& c : colours) body += real_bytes(c[static_cast<std::size_t>(k)]);
  return d.ps_param('c', body);
}

char set(Driver& d, std::vector<float> pairs) { return d.set_params(pairs); }

std::string options(const std::string& method, const std::string& file, int landscape = -1,
                    int maximize = -1) {
  return std::to_string(landscape) + " -1 0 -1 " + std::to_string(maximize) + " 0 0 0 " + method +
         " '' '" + file + "' '' ''";
}

// True when python3 parses the file as XML.
bool well_formed(const std::string& path) {
  const std::string cmd =
      "python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' '" + path + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// What in the text would fetch something from outside the file: a link of
// any kind, a url() other than to an element of the file, a style sheet,
// an image or a script.
std::string outside_reference(const std::string& svg) {
  static const std::regex kOutside(R"(href|url\((?!#)|<image|<script|<style|@import|<foreignObject)");
  std::smatch m;
  return std::regex_search(svg, m, kOutside) ? m.str() : std::string();
}

struct Drawing;
void PrintTo(const Drawing& d, std::ostream* os);

struct Drawing {
  const char* name;
  std::function<void(Driver&)> draw;
  int landscape = -1, maximize = -1;
  // Lit pixels of text may lie further apart than lines: the two renderers
  // set the same font with their own hinting.  At most this share of either
  // page's lit pixels may be missed.
  double tolerated = 0;
};

void PrintTo(const Drawing& d, std::ostream* os) { *os << d.name; }

const float kUnitX[2] = {0.0f, 1.0f};

void axes(Driver& d) {
  const float ox[3] = {0, 0, 1}, oy[3] = {1, 0, 0};
  d.lines(ox, oy);
}

const Drawing kDrawings[] = {
    {"LinesOfEveryTypeWidthAndColour",
     [](Driver& d) {
       for (int t = 1; t <= 7; ++t) {
         set(d, {8, static_cast<float>(t), 9, static_cast<float>(1 + t % 3), 10, static_cast<float>(t % 3 + 1)});
         const float y = 0.1f * static_cast<float>(t);
         const float x[4] = {0.05f, 0.4f, 0.6f, 0.95f}, yy[4] = {y, y + 0.05f, y - 0.03f, y};
         d.lines(x, yy);
       }
       set(d, {8, 2, 9, 0});  // the thinnest line, dashed
       const float x[2] = {0.1f, 0.9f}, y[2] = {0.9f, 0.95f};
       d.lines(x, y);
     }},
    {"SegmentsAndAClosedDashedRectangle",
     [](Driver& d) {
       const float x1[3] = {0.1f, 0.2f, 0.3f}, y1[3] = {0.1f, 0.5f, 0.9f};
       const float x2[3] = {0.8f, 0.9f, 0.3f}, y2[3] = {0.2f, 0.5f, 0.1f};
       d.segments(x1, y1, x2, y2);
       set(d, {8, 6, 9, 2, 10, 3});
       // Drawn from its upper right corner: the document strokes it from its
       // lower left, and the dashes must fall alike.
       const float rx[5] = {0.7f, 0.7f, 0.4f, 0.4f, 0.7f}, ry[5] = {0.8f, 0.6f, 0.6f, 0.8f, 0.8f};
       d.lines(rx, ry);
     }},
    {"PolygonsFilledInColour",
     [](Driver& d) {
       set(d, {10, 2});
       const float tx[3] = {0.1f, 0.4f, 0.25f}, ty[3] = {0.1f, 0.1f, 0.5f};
       d.polygon(tx, ty);
       set(d, {10, 3});
       const float rx[4] = {0.5f, 0.9f, 0.9f, 0.5f}, ry[4] = {0.1f, 0.1f, 0.4f, 0.4f};
       d.polygon(rx, ry);  // the rectangle shortcut
       set(d, {10, 1});
       const float sx[5] = {0.3f, 0.7f, 0.35f, 0.5f, 0.65f}, sy[5] = {0.6f, 0.6f, 0.9f, 0.5f, 0.9f};
       d.polygon(sx, sy);  // a star that crosses itself
     }},
    {"PlottingSymbolsCharactersAndDots",
     [](Driver& d) {
       for (int s = 0; s <= 18; ++s) {
         set(d, {15, static_cast<float>(s), 10, static_cast<float>(s % 3 + 1)});
         const float x[2] = {0.05f + 0.05f * static_cast<float>(s), 0.05f + 0.05f * static_cast<float>(s)};
         const float y[2] = {0.2f, 0.4f};
         d.points(x, y);
       }
       set(d, {15, 46, 9, 4});  // dots
       const float dx[3] = {0.2f, 0.5f, 0.8f}, dy[3] = {0.6f, 0.6f, 0.6f};
       d.points(dx, dy);
       set(d, {15, 88, 48, 30, 18, 2});  // "X", turned and doubled
       const float cx[3] = {0.2f, 0.5f, 0.8f}, cy[3] = {0.8f, 0.8f, 0.8f};
       d.points(cx, cy);
     },
     -1, -1, 0},
    {"TextAtAnglesAdjustmentsAndSizes",
     [](Driver& d) {
       axes(d);
       // Markup characters reach the page as text.  (Bytes past ASCII are
       // Latin-1 on the SVG page but the PostScript fonts' own encoding,
       // which differs: the escaping test below sees them.)
       d.text(0.5f, 0.9f, 0.5f, "Centred & <escaped> \"text\"");
       set(d, {14, 90, 18, 1.5f});
       d.text(0.1f, 0.2f, 0.0f, "Upward");
       set(d, {14, 0, 18, 1, 79, 2, 10, 2});
       d.text(0.9f, 0.5f, 1.0f, "Ends here");
       set(d, {14, 30});
       d.text(0.3f, 0.4f, 0.0f, "Turned 30");
     },
     -1, -1, 0.01},
    {"ImagesWithMissingValuesAndAShortLastRow",
     [](Driver& d) {
       const float x[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, y[4] = {0.1f, 0.3f, 0.5f, 0.7f};
       // Values past the range take the last colour, as the document's
       // samples do: 15 is held to it, -2 wraps around to it.
       const float z[12] = {0, 1, -2, 3, -9, 3, 2, 15, 1, 1, 0, -9};
       d.image(x, y, z, 0, 3, -9);
       const float x2[3] = {0.6f, 0.75f, 0.9f}, y2[3] = {0.1f, 0.4f, 0.7f};
       const float z2[3] = {3, 0, 2};  // the second row has one value
       d.image(x2, y2, z2, 0, 3, -9);
     }},
    {"ClippedToThePlotRegionAndToTheFigure",
     [](Driver& d) {
       set(d, {40, 0.2f, 41, 0.8f, 42, 0.2f, 43, 0.8f});
       const float x[2] = {-0.5f, 1.5f}, y[2] = {0.5f, 0.7f};
       d.lines(x, y);
       set(d, {15, 79});
       const float px[2] = {0.0f, 1.0f}, py[2] = {0.5f, 0.5f};
       d.points(px, py);  // halves of the characters at the edges
       set(d, {65, 1, 10, 2});
       const float fx[2] = {-0.5f, 1.5f}, fy[2] = {0.3f, 0.1f};
       d.lines(fx, fy);
     },
     -1, -1, 0},
    {"ALongDashedPathIsCutWhereTheDocumentCutsIt",
     [](Driver& d) {
       // 1000 steps: past the host's path limit (750), where the document
       // strokes the path and begins its dashes again.
       std::vector<float> x, y;
       for (int i = 0; i <= 1000; ++i) {
         x.push_back(0.02f + 0.96f * static_cast<float>(i) / 1000.0f);
         y.push_back(0.5f + 0.01f * static_cast<float>(i % 2));
       }
       set(d, {8, 6, 9, 3});
       d.lines(x, y);
     }},
    {"BackgroundFillsTheFigure",
     [](Driver& d) {
       d.ps_param('a', int_bytes(3));  // graphics colour 3, dark blue, behind everything
       const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.1f, 0.9f, 0.3f};
       d.lines(x, y);
     }},
    {"LandscapeAndMaximized",
     [](Driver& d) {
       axes(d);
       const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.1f, 0.9f, 0.3f};
       d.lines(x, y);
       d.lines(kUnitX, x);
       d.text(0.5f, 0.5f, 0.0f, "Sideways");
     },
     1, 1, 0.01},
};

class SvgPage : public testing::TestWithParam<Drawing> {
 protected:
  void SetUp() override {
    for (const char* tool : {"gs", "rsvg-convert", "python3"})
      if (!vxtest::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!vxtest::can_read_png()) GTEST_SKIP() << "built without PNG support: the pictures cannot be read";
    dir_ = vxtest::scratch_dir();
  }
  // A failed case leaves its files for a look.
  void TearDown() override {
    if (dir_.empty()) return;
    if (HasFailure()) {
      std::cout << "[   KEPT   ] " << dir_ << "\n";
    } else {
      fs::remove_all(dir_);
    }
  }

  // Draws the case and prints it as page.svg and page.ps.
  void print_both(const Drawing& c) {
    vxhost::DriverOptions o = vxtest::driver_options();
    o.working_dir = dir_;
    Driver d(o);
    std::string error;
    ASSERT_TRUE(vxtest::init_for_printgraph(d, error)) << error;
    ASSERT_EQ(send_colours(d, 'g', {{0, 0, 0}, {0.7f, 0, 0}, {0, 0, 0.7f}}), 'z');
    // The first image colour is too light to be lit: a cell of the wrong
    // colour shows.
    ASSERT_EQ(send_colours(d, 'i', {{0.95f, 0.95f, 0.95f}, {0.4f, 0.4f, 0.4f}, {0, 0, 0}}), 'z');
    ASSERT_EQ(d.ps_param('f', int_bytes(2) + int_bytes(10) + std::string("Helvetica\0", 10) + int_bytes(11) +
                                  std::string("Times-Bold\0", 11)),
              'z');
    ASSERT_EQ(set(d, {65, 0, 40, 0, 41, 1, 42, 0, 43, 1}), 'D');
    c.draw(d);
    ASSERT_EQ(d.printgraph(options("svg", "page.svg", c.landscape, c.maximize)), 's');
    ASSERT_EQ(d.printgraph(options("postscript", "page.ps", c.landscape, c.maximize)), 's');
    const std::string said = vxtest::messages_of(d);
    ASSERT_NE(said.find("Generated SVG file \"page.svg\".\n"), std::string::npos) << said;
  }

  void expect_alike(const vxtest::LitPage& svg, const vxtest::LitPage& ps, double tolerated,
                    const char* renderer) {
    ASSERT_TRUE(svg.error.empty()) << svg.error;
    ASSERT_TRUE(ps.error.empty()) << ps.error;
    ASSERT_EQ(svg.width, ps.width);
    ASSERT_EQ(svg.height, ps.height);
    const vxtest::PageDifference diff = vxtest::compare_lit(svg, ps);
    // A page that draws nothing would agree with anything.
    ASSERT_GT(diff.lit_a, 50);
    ASSERT_GT(diff.lit_b, 50);
    EXPECT_LE(diff.only_a, static_cast<long>(tolerated * static_cast<double>(diff.lit_a)))
        << renderer << ": " << diff.only_a << " of " << diff.lit_a << " lit pixels, first "
        << diff.example;
    EXPECT_LE(diff.only_b, static_cast<long>(tolerated * static_cast<double>(diff.lit_b)))
        << renderer << ": " << diff.only_b << " of " << diff.lit_b << " lit pixels, first "
        << diff.example;
  }

  std::string dir_;
};

TEST_P(SvgPage, LooksAsThePostScriptPage) {
  const Drawing& c = GetParam();
  print_both(c);
  const std::string svg_path = dir_ + "/page.svg";
  const std::string svg = vxtest::read_file(svg_path);
  EXPECT_TRUE(well_formed(svg_path)) << svg.substr(0, 2000);
  EXPECT_EQ(outside_reference(svg), "");
  EXPECT_NE(svg.find("width=\"612pt\" height=\"792pt\" viewBox=\"0 0 612 792\""), std::string::npos);
  const vxtest::LitPage ps = vxtest::render(vxtest::Renderer::GhostscriptPs, dir_ + "/page.ps", dir_,
                                                {.dpi = kDpi, .width_pt = kPageWidth, .height_pt = kPageHeight, .lit_below = vxtest::kLitBelow});
  expect_alike(vxtest::render_svg_rsvg(svg_path, dir_, kDpi), ps, c.tolerated, "librsvg");
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, SvgPage, testing::ValuesIn(kDrawings),
                         [](const testing::TestParamInfo<Drawing>& info) { return info.param.name; });

// One page in a browser as well: text, dashes, symbols, a fill and an image.
TEST_F(SvgPage, LooksTheSameInABrowser) {
  if (!vxtest::have_tool("chromium") && !vxtest::have_tool("chromium-browser"))
    GTEST_SKIP() << "chromium is not installed";
  const Drawing c{"Browser", [](Driver& d) {
                    kDrawings[0].draw(d);
                    set(d, {15, 5, 8, 1, 9, 1});
                    const float x[3] = {0.2f, 0.5f, 0.8f}, y[3] = {0.05f, 0.05f, 0.05f};
                    d.points(x, y);
                    kDrawings[5].draw(d);
                    d.text(0.5f, 0.97f, 0.5f, "In a browser");
                  },
                  -1, -1, 0.01};
  print_both(c);
  const vxtest::LitPage ps = vxtest::render(vxtest::Renderer::GhostscriptPs, dir_ + "/page.ps", dir_,
                                                {.dpi = 96, .width_pt = kPageWidth, .height_pt = kPageHeight, .lit_below = vxtest::kLitBelow});
  expect_alike(vxtest::render_svg_chromium(dir_ + "/page.svg", dir_, kPageWidth, kPageHeight), ps, c.tolerated,
               "chromium");
}

}  // namespace
