// Every kind of request drawn into PDF and into PostScript by the real
// driver: each PDF passes qpdf's check, and its page, rendered by
// Ghostscript and by poppler, lights the same pixels as Ghostscript's
// rendering of the PostScript page, within two pixels either way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pdf/pdf_fixture.h"
#include "support/page_compare.h"

namespace {

using vxhost::Driver;
using vxtest::PrintgraphWords;

using Pairs = std::vector<float>;
using Reals = std::vector<float>;

struct Scene {
  const char* name;
  std::function<void(Driver&)> draw;
  PrintgraphWords words{};
  // Pixels the PostScript page must light at least: a scene that draws
  // nothing would compare equal to anything.
  long min_lit = 40;
  // Rendered at this resolution: dash patterns need one at which their gaps
  // are wider than the comparison's reach.
  int dpi = 72;
};

void set(Driver& d, Pairs pairs) { ASSERT_EQ(d.set_params(pairs), 'D'); }

// A box just inside the plot region.  (A line along the clip edge itself is
// half clipped away, a sliver the renderers light by different pixel
// rules, not a difference of the documents.)
void frame_lines(Driver& d) {
  EXPECT_EQ(d.lines(Reals{0.01f, 0.99f, 0.99f, 0.01f, 0.01f}, Reals{0.01f, 0.01f, 0.99f, 0.99f, 0.01f}).reply, 'L');
}

const Scene kScenes[] = {
    {"polylines_dashes_widths",
     [](Driver& d) {
       frame_lines(d);
       EXPECT_EQ(d.lines(Reals{0.1f, 0.3f, 0.5f, 0.7f, 0.9f}, Reals{0.2f, 0.5f, 0.4f, 0.8f, 0.6f}).reply, 'L');
       for (int t = 2; t <= 7; ++t) {
         set(d, {8, static_cast<float>(t)});
         const float y = 0.1f * static_cast<float>(t);
         EXPECT_EQ(d.lines(Reals{0.05f, 0.45f}, Reals{y, y}).reply, 'L');
       }
       set(d, {8, 1, 9, 6});
       EXPECT_EQ(d.lines(Reals{0.55f, 0.95f, 0.75f}, Reals{0.1f, 0.1f, 0.35f}).reply, 'L');
       // A line leaving the plot region is clipped to it.
       EXPECT_EQ(d.lines(Reals{-0.5f, 1.5f}, Reals{0.95f, 0.95f}).reply, 'L');
     },
     {}, 40, 200},
    {"polygons_and_rectangles",
     [](Driver& d) {
       EXPECT_EQ(d.polygon(Reals{0.1f, 0.4f, 0.25f}, Reals{0.1f, 0.1f, 0.5f}).reply, 'G');
       EXPECT_EQ(d.polygon(Reals{0.5f, 0.9f, 0.9f, 0.5f}, Reals{0.1f, 0.1f, 0.4f, 0.4f}).reply, 'G');
       // A self-crossing outline, filled by the non-zero rule.
       EXPECT_EQ(d.polygon(Reals{0.2f, 0.8f, 0.2f, 0.8f}, Reals{0.6f, 0.9f, 0.9f, 0.6f}).reply, 'G');
       set(d, {10, 2});
       EXPECT_EQ(d.lines(Reals{0.6f, 0.6f, 0.8f, 0.8f, 0.6f}, Reals{0.45f, 0.55f, 0.55f, 0.45f, 0.45f}).reply, 'L');
     }},
    {"segments",
     [](Driver& d) {
       EXPECT_EQ(d.segments(Reals{0.1f, 0.2f, 0.3f, 0.6f}, Reals{0.1f, 0.9f, 0.5f, 0.5f},
                            Reals{0.9f, 0.8f, 0.3f, 0.6f}, Reals{0.9f, 0.1f, 0.8f, 0.5f})
                     .reply,
                 'S');
       set(d, {8, 2, 9, 3});
       EXPECT_EQ(d.segments(Reals{0.1f}, Reals{0.5f}, Reals{0.9f}, Reals{0.55f}).reply, 'S');
     }},
    {"plotting_symbols",
     [](Driver& d) {
       for (int s = 0; s <= 18; ++s) {
         set(d, {15, static_cast<float>(s)});
         const float x = 0.05f + 0.05f * static_cast<float>(s);
         EXPECT_EQ(d.points(Reals{x, x}, Reals{0.3f, 0.7f}).reply, 'P');
       }
     }},
    {"plotting_characters_and_dots",
     [](Driver& d) {
       set(d, {15, 'x'});
       EXPECT_EQ(d.points(Reals{0.1f, 0.2f, 0.3f}, Reals{0.2f, 0.3f, 0.2f}).reply, 'P');
       set(d, {15, 'A', 48, 45});
       EXPECT_EQ(d.points(Reals{0.5f, 0.6f}, Reals{0.5f, 0.6f}).reply, 'P');
       set(d, {15, '.', 9, 8});
       EXPECT_EQ(d.points(Reals{0.7f, 0.8f, 0.9f}, Reals{0.8f, 0.8f, 0.8f}).reply, 'P');
       set(d, {15, '*', 18, 2, 79, 2});
       EXPECT_EQ(d.points(Reals{0.2f, 0.4f}, Reals{0.8f, 0.8f}).reply, 'P');
     }},
    {"text_adjustment_angle_size_font",
     [](Driver& d) {
       EXPECT_EQ(d.text(0.5f, 0.9f, 0.0f, "Left adjusted (0)").reply, 'T');
       EXPECT_EQ(d.text(0.5f, 0.75f, 0.5f, "Centred WWW mmm").reply, 'T');
       EXPECT_EQ(d.text(0.5f, 0.6f, 1.0f, "Right adjusted").reply, 'T');
       set(d, {14, 90});
       EXPECT_EQ(d.text(0.1f, 0.5f, 0.5f, "Upward").reply, 'T');
       set(d, {14, 30, 18, 2, 79, 2});
       EXPECT_EQ(d.text(0.5f, 0.3f, 0.5f, "Times, twice").reply, 'T');
       set(d, {14, 0, 18, 1.5f, 79, 3});
       EXPECT_EQ(d.text(0.9f, 0.1f, 1.0f, "Courier bold").reply, 'T');
     }},
    {"images",
     [](Driver& d) {
       // Three by three cells, a missing one (white), values past the range
       // and a last row cut short.
       EXPECT_EQ(d.image(Reals{0.1f, 0.3f, 0.5f, 0.7f}, Reals{0.1f, 0.3f, 0.5f, 0.7f},
                         Reals{0, 1, 2, 3, -9, 1, 9, 2}, 0, 3, -9),
                 'i');
       EXPECT_EQ(d.image(Reals{0.75f, 0.85f, 0.95f}, Reals{0.6f, 0.9f}, Reals{3, 3}, 0, 3, -9), 'i');
     },
     {}, 400},
    {"landscape",
     [](Driver& d) {
       frame_lines(d);
       EXPECT_EQ(d.lines(Reals{0.1f, 0.9f}, Reals{0.2f, 0.8f}).reply, 'L');
       EXPECT_EQ(d.text(0.5f, 0.5f, 0.5f, "Turned page").reply, 'T');
       EXPECT_EQ(d.image(Reals{0.1f, 0.3f}, Reals{0.6f, 0.9f}, Reals{3}, 0, 3, -9), 'i');
     },
     {.landscape = 1, .command = ""}},
    {"clip_to_figure_and_back_to_plot",
     [](Driver& d) {
       set(d, {65, 1});
       EXPECT_EQ(d.lines(Reals{-0.3f, 1.3f}, Reals{-0.1f, 1.1f}).reply, 'L');
       set(d, {65, 0});
       EXPECT_EQ(d.lines(Reals{-0.3f, 1.3f}, Reals{1.1f, -0.1f}).reply, 'L');
     }},
    {"size_resolution_and_maximize",
     [](Driver& d) {
       frame_lines(d);
       EXPECT_EQ(d.text(0.5f, 0.5f, 0.5f, "Fitted").reply, 'T');
       set(d, {15, 5});
       EXPECT_EQ(d.points(Reals{0.2f, 0.8f}, Reals{0.2f, 0.8f}).reply, 'P');
     },
     {.rasters = 600, .maximize = 1, .width_milli = 4000, .height_milli = 3000, .command = ""}},
    {"small_figure_low_resolution",
     [](Driver& d) {
       frame_lines(d);
       set(d, {8, 4});
       EXPECT_EQ(d.lines(Reals{0.1f, 0.9f}, Reals{0.5f, 0.5f}).reply, 'L');
     },
     {.rasters = 72, .width_milli = 3000, .height_milli = 2000, .command = ""}},
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class PdfDrawing : public ::testing::TestWithParam<Scene> {};

TEST_P(PdfDrawing, LightsWhatThePostScriptPageLights) {
  using vxtest::Renderer;
  for (const Renderer r : {Renderer::GhostscriptPs, Renderer::Poppler}) {
    if (!vxtest::have_renderer(r)) GTEST_SKIP() << vxtest::renderer_name(r) << " is not installed";
  }
  const Scene& scene = GetParam();
  const std::string dir = vxtest::scratch_dir();
  SCOPED_TRACE("in " + dir);
  std::string error;
  auto d = vxtest::start_driver(dir, error);
  ASSERT_NE(d, nullptr) << error;
  scene.draw(*d);
  ASSERT_EQ(d->printgraph(vxtest::printgraph_options("pdf", "page.pdf", scene.words)), 's');
  ASSERT_EQ(d->printgraph(vxtest::printgraph_options("postscript", "page.ps", scene.words)), 's');
  ASSERT_EQ(d->sync(), 'W');
  const std::string said = vxtest::messages_of(*d);
  EXPECT_NE(said.find("Generated PDF file \"page.pdf\"."), std::string::npos) << said;

  std::string log;
  EXPECT_TRUE(vxtest::qpdf_check(dir + "/page.pdf", log)) << log;
  const vxtest::LitPage ps =
      vxtest::render(Renderer::GhostscriptPs, dir + "/page.ps", dir, 1, scene.dpi);
  ASSERT_TRUE(ps.ok()) << ps.error;
  EXPECT_GE(ps.count(), scene.min_lit);
  for (const Renderer r : {Renderer::GhostscriptPdf, Renderer::Poppler}) {
    SCOPED_TRACE(vxtest::renderer_name(r));
    const vxtest::LitPage pdf = vxtest::render(r, dir + "/page.pdf", dir, 1, scene.dpi);
    ASSERT_TRUE(pdf.ok()) << pdf.error;
    const vxtest::PageDifference diff = vxtest::compare_lit(ps, pdf, {.slivers_forgiven = true});
    EXPECT_TRUE(diff.same()) << diff.only_a << " of " << diff.lit_a
                             << " PostScript pixels unmatched, " << diff.only_b << " of "
                             << diff.lit_b << " PDF pixels unmatched; " << diff.example;
  }
  // A failing scene's files stay for a look.
  if (!HasFailure()) {
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, PdfDrawing, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
