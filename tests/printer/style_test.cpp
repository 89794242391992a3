// The page style: what each colour number, image index, background, line
// type, width, plotting character and font number looks like, and that a
// document drawn through the host's prolog looks exactly so.
#include "printer/style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "postscript/ps_fixture.h"
#include "postscript/render.h"
#include "printer/params.h"

namespace {

using vx::Rgb;

void expect_rgb(const Rgb& got, const Rgb& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-6) << what;
  EXPECT_NEAR(got.g, want.g, 1e-6) << what;
  EXPECT_NEAR(got.b, want.b, 1e-6) << what;
}

TEST(PageStyle, TableEntriesStandForGreyRgbAndCmyk) {
  struct Case {
    std::vector<float> components;
    Rgb want;
  };
  const Case cases[] = {
      {{}, vx::kBlack},
      {{0.25f}, {0.25, 0.25, 0.25}},
      {{1.5f}, vx::kWhite},               // held to 1
      {{0.6f, 0.1f}, {0.6, 0.6, 0.6}},    // two: the first as grey
      {{0.2f, 1.4f, -0.3f}, {0.2, 1, 0}},  // held to 0..1
      {{0.1f, 0.2f, 0.3f, 0.25f}, {0.65, 0.55, 0.45}},
      {{0.9f, -0.5f, 0, 0.2f}, {0, 1, 0.8}},  // over-inked cyan, negative magenta
      {{0.3f, 0, 0, 0, 0}, {0.3, 0.3, 0.3}},  // five: the first as grey
  };
  for (const Case& c : cases) {
    expect_rgb(vx::entry_colour(c.components), c.want,
               "components " + std::to_string(c.components.size()));
  }
  EXPECT_NEAR(vx::grey_of({0.2, 0.4, 0.6}), 0.362, 1e-12);
}

TEST(PageStyle, ColourNumbersWrapAroundTheTableAndNonPositiveIsWhite) {
  // Three grey colours; the table declares 3 of 1 component.
  const std::vector<float> greys = {0.1f, 0.5f, 0.9f};
  vx::PageStyle style;
  style.graphics = {greys, 3, 1};
  struct Case {
    float number;
    double grey;
  };
  const Case cases[] = {{1, 0.1}, {2.9f, 0.5}, {3, 0.9}, {4, 0.1}, {7, 0.1}, {0.7f, 1},
                        {0, 1},   {-2, 1},     {NAN, 1}, {1e9f, greys[(1000000000 - 1) % 3]}};
  for (const Case& c : cases) {
    expect_rgb(style.colour(c.number), {c.grey, c.grey, c.grey}, "colour " + std::to_string(c.number));
  }
  style.graphics = {};
  expect_rgb(style.colour(2), vx::kBlack, "an empty table");
  expect_rgb(style.colour(0), vx::kBlack, "an empty table, colour 0");
  EXPECT_EQ(vx::wrapped_entry(0, 7), 6);
  EXPECT_EQ(vx::wrapped_entry(-6, 7), 0);
  EXPECT_EQ(vx::wrapped_entry(8, 7), 0);
}

TEST(PageStyle, TablesHoldWholeColoursReadComponentMajor) {
  // Declared 3 colours of 2 components, 5 values: 2 whole colours, and
  // component 1 of colour i at i + 3.
  const std::vector<float> values = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  const vx::ColourTable table{values, 3, 2};
  EXPECT_EQ(table.size(), 2);
  EXPECT_FLOAT_EQ(table.component(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(table.component(2, 1), 0.0f);  // past the values
  EXPECT_EQ((vx::ColourTable{values, 2, 0}.size()), 0);
  EXPECT_EQ((vx::ColourTable{values, -1, 1}.size()), 0);
}

TEST(PageStyle, BackgroundImageAndMonochrome) {
  const std::vector<float> rgb = {1, 0, 0, 1, 0, 0};  // red, green as 2 of 3
  const std::vector<float> image = {0.2f, 0.8f};
  vx::PageStyle style;
  style.graphics = {rgb, 2, 3};
  style.image = {image, 2, 1};
  style.background_number = 2;
  ASSERT_TRUE(style.background_fill().has_value());
  expect_rgb(*style.background_fill(), {0, 1, 0}, "background colour 2");
  style.background_number = 0;
  EXPECT_FALSE(style.background_fill().has_value());
  const std::vector<float> given = {0.5f, 0.5f, 1};
  style.background = given;
  style.background_given = true;
  expect_rgb(*style.background_fill(), {0.5, 0.5, 1}, "background given");
  style.background = {};  // a size given, no values arrived
  expect_rgb(*style.background_fill(), vx::kBlack, "background without values");
  style.background = given;
  style.monochrome = true;
  const double grey = 0.3 * 0.5 + 0.59 * 0.5 + 0.11;
  expect_rgb(*style.background_fill(), {grey, grey, grey}, "background in grey");
  expect_rgb(style.colour(1), {0.3, 0.3, 0.3}, "red in grey");
  // Images: 0 white, past the table the last colour; never in grey.
  expect_rgb(style.image_colour(0), vx::kWhite, "image 0");
  expect_rgb(style.image_colour(1), {0.2, 0.2, 0.2}, "image 1");
  expect_rgb(style.image_colour(9), {0.8, 0.8, 0.8}, "image 9");
  style.image = {};
  expect_rgb(style.image_colour(3), vx::kBlack, "no image colours");
}

TEST(PageStyle, LinesDotsMarksFontsAndText) {
  EXPECT_TRUE(vx::dash_pattern(1).empty());
  EXPECT_TRUE(vx::dash_pattern(8).empty());
  EXPECT_EQ(vx::dash_pattern(0).size(), 6u);  // the last of the seven
  ASSERT_EQ(vx::dash_pattern(2.7f).size(), 2u);
  EXPECT_DOUBLE_EQ(vx::dash_pattern(2.7f)[0], 0.08);
  EXPECT_DOUBLE_EQ(vx::line_width(3), 0.02);
  EXPECT_DOUBLE_EQ(vx::line_width(-1), 0.0);
  EXPECT_DOUBLE_EQ(vx::dot_radius(1), 1.0 / 150 + 1.0 / 300);
  EXPECT_LT(vx::dot_radius(-1), 0.0);
  EXPECT_TRUE(vx::plot_mark(46.9f).dot);
  EXPECT_FALSE(vx::plot_mark(302).dot);
  EXPECT_EQ(vx::plot_mark(302).code, 46);
  EXPECT_EQ(vx::plot_mark(-1).code, 255);

  const std::vector<std::string> fonts = {"Times-Roman", "Courier", "Symbol"};
  vx::PageStyle style;
  style.fonts = fonts;
  style.point_size = 12;
  struct Case {
    float number;
    const char* font;
  };
  const Case cases[] = {{1, "Times-Roman"}, {1.49f, "Times-Roman"}, {1.5f, "Courier"},
                        {0, "Times-Roman"}, {-0.5f, "Symbol"},      {4, "Times-Roman"},
                        {-2, "Courier"}};
  for (const Case& c : cases) EXPECT_EQ(style.font(c.number), c.font) << c.number;
  // Past the int range the number is held at its end; NaN is taken as 0.5.
  EXPECT_EQ(style.font(3e9f), fonts[2147483647 % 3]);
  EXPECT_EQ(style.font(NAN), "Times-Roman");
  style.fonts = {};
  EXPECT_EQ(style.font(2), "Helvetica");
  EXPECT_DOUBLE_EQ(style.font_size(1.5f), 18.0);
  const vx::TextOffset at = vx::text_offset(40, 0.5, 10);
  EXPECT_DOUBLE_EQ(at.along, -20);
  EXPECT_DOUBLE_EQ(at.across, -3.5);
  EXPECT_FLOAT_EQ(vx::page_point_size(9, 15, 0.01f, 2, 4), 9.0f);
  EXPECT_FLOAT_EQ(vx::page_point_size(0, 15, 0.01f, 2, 4), 15 * 0.01f * 72 * 0.5f);
}

// The same look through the prolog: documents written with several sets of
// host settings are run through Ghostscript with procedures that print what
// the prolog computes, and every value is compared with the style's.
class StyleThroughProlog : public vxtest::PsTest {
 protected:
  void SetUp() override {
    if (!vxtest::have_ghostscript()) GTEST_SKIP() << "gs is not installed";
    PsTest::SetUp();
    vxtest::use_our_prolog();
    ASSERT_GT(vx::ps_par.n_prolog, 10) << "the prolog was not found";
    vx::ps_par.point_size = 11.5f;
  }

  // The start of a document written with the current settings, through its
  // setup.
  std::string setup() {
    EXPECT_EQ(frame(), 1);
    const std::string doc = finish();
    const std::size_t end = doc.find("%%EndSetup");
    EXPECT_NE(end, std::string::npos);
    return doc.substr(0, end);
  }

  // What the program prints, one value a word.
  std::vector<double> run(const std::string& program) {
    const std::string ps = path("probe.ps"), out = path("probe.out");
    std::FILE* f = std::fopen(ps.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return {};
    std::fputs(program.c_str(), f);
    std::fclose(f);
    const std::string cmd = "gs -q -dSAFER -dNODISPLAY -dBATCH -dNOPAUSE '" + ps + "' >'" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string said = vxtest::read_file(out);
    EXPECT_EQ(status, 0) << said;
    std::istringstream in(said);
    std::vector<double> values;
    std::string word;
    while (in >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      EXPECT_TRUE(end != nullptr && *end == '\0') << "not a number: " << word << "\n" << said;
      values.push_back(v);
    }
    return values;
  }

  // Check every value the prolog computes for the settings against the style.
  void compare(bool monochrome) {
    vx::ps_par.bw_lines = {monochrome ? "true" : "false"};
    vx::ps_par.n_bw_lines = 1;
    // Printing procedures, defined before the prolog so that its bound
    // procedures call them: the font asked for, the dot's radius and where a
    // string is shown (the point moved to before it, in the string's own
    // frame).
    std::string program =
        "/p {20 string cvs print ( ) print} def\n"
        "/realfindfont /findfont load def\n"
        "/findfont {/Picked exch def /Helvetica realfindfont} def\n"
        "/arc {pop pop /Radius exch def pop pop} def\n"
        "/realmoveto /moveto load def\n"
        "/moveto {2 copy /MovedY exch def /MovedX exch def realmoveto} def\n"
        "/show {pop /ShownX MovedX def /ShownY MovedY def} def\n" +
        setup() +
        "/rgb {currentrgbcolor 3 -1 roll p exch p p} def\n"
        "/Filled false def\n"
        "/FillFig {/Filled true def 1 p rgb} def\n";
    const double rpi = vx::g_printer->rasters;
    const vx::PageStyle style = vx::host_page_style(vx::ps.point_size, monochrome);
    std::vector<double> want;
    const auto want_rgb = [&want](const Rgb& c) { want.insert(want.end(), {c.r, c.g, c.b}); };
    const auto number = [](double v) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", v);
      return std::string(text);
    };

    program += "Background Filled not {0 p} if\n";
    const auto fill = style.background_fill();
    want.push_back(fill ? 1 : 0);
    if (fill) want_rgb(*fill);

    for (const float c : {-3.0f, -0.5f, 0.0f, 0.7f, 1.0f, 2.0f, 2.9f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 13.0f, 1e6f}) {
      program += number(c) + " SC rgb\n";
      want_rgb(style.colour(c));
    }
    for (const int i : {-2, 0, 1, 2, 3, 4, 5, 255}) {
      program += std::to_string(i) + " ImageRGB setrgbcolor rgb\n";
      want_rgb(style.image_colour(i));
    }
    for (const float t : {-8.0f, -1.0f, 0.0f, 0.9f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 15.0f, 1000.0f}) {
      program += number(t) + " St currentdash pop dup length p {p} forall\n";
      const auto dash = vx::dash_pattern(t);
      want.push_back(static_cast<double>(dash.size()));
      for (const double d : dash) want.push_back(d * rpi);
    }
    for (const float w : {-2.0f, 0.0f, 0.5f, 1.0f, 3.25f}) {
      program += number(w) + " Sw currentlinewidth p 46 Sp 0 0 moveto Pc Radius p\n";
      want.push_back(vx::line_width(w) * rpi);
      want.push_back(vx::dot_radius(w) * rpi);
    }
    for (const float f : {-3.0f, -0.6f, -0.5f, 0.0f, 0.49f, 0.5f, 1.0f, 1.49f, 1.5f, 2.0f, 3.0f, 4.0f, 7.2f}) {
      // The font's entry: its place in the setup's Fonts, or -1 for the
      // default font when there are none.
      program += number(f) + " Sf Fonts length 0 eq {-1} {0 1 Fonts length 1 sub {dup Fonts exch get "
                 "Picked eq {} {pop} ifelse} for} ifelse p\n";
      want.push_back(vx::font_entry(f, static_cast<int>(style.fonts.size())));
    }
    if (style.fonts.empty()) {
      program += "Picked /Helvetica eq {1} {0} ifelse p\n";
      want.push_back(style.font(1) == "Helvetica" ? 1 : 0);
    }
    // Text: the font size, then where strings start and their baselines
    // lie, along the string angle, for the width the interpreter measures.
    for (const float cex : {0.5f, 1.0f, 2.25f}) {
      program += number(cex) + " Sx FontH p\n";
      want.push_back(style.font_size(cex) * rpi / 72);
    }
    program += "1 Sx 30 Sr\n";
    for (const double adj : {0.0, 0.5, 1.0}) {
      // Measured in the string's own frame, as the prolog measures it.
      program += "gsave 30 rotate (Ab) stringwidth pop p grestore (Ab) 100 200 " + number(adj) +
                 " T ShownX p ShownY p\n";
      want.push_back(std::nan(""));  // the measured width, read below
      want.push_back(adj);           // the justification, read below
      want.push_back(0);
    }
    program += "flush\n";

    const std::vector<double> got = run(program);
    ASSERT_EQ(got.size(), want.size()) << program;
    const double size = style.font_size(1) * rpi / 72;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(want[i])) {
        // A string's width, its start and its baseline.
        const vx::TextOffset at = vx::text_offset(got[i], want[i + 1], size);
        want[i] = got[i];
        want[i + 1] = at.along;
        want[i + 2] = at.across;
      }
      EXPECT_NEAR(got[i], want[i], 1e-4 + 1e-5 * std::fabs(want[i])) << "value " << i;
    }
  }
};

TEST_F(StyleThroughProlog, GreyTableWithNumberedBackgroundAndRgbImages) {
  vx::ps_par.gcolors = {0, 0.25f, 0.5f, 0.75f, 1.2f, -0.1f};
  vx::ps_par.n_gcolors = 6;
  vx::ps_par.gcolor_size = 1;
  vx::ps_par.back_col = 3;
  vx::ps_par.icolors = {1, 0, 0.2f, 0, 1, 0.4f, 0, 0, 0.6f};  // r r r g g g b b b
  vx::ps_par.n_icolors = 3;
  vx::ps_par.icolor_size = 3;
  vx::ps_par.fonts = {"Times-Roman", "Courier", "Symbol"};
  vx::ps_par.n_fonts = 3;
  compare(false);
}

TEST_F(StyleThroughProlog, RgbTableInGreyWithGivenBackgroundAndCmykImages) {
  vx::ps_par.gcolors = {1, 0, 0.3f, 0, 1.5f, 0.6f, 0, -1, 0.9f};
  vx::ps_par.n_gcolors = 3;
  vx::ps_par.gcolor_size = 3;
  vx::ps_par.bcolor = {0.9f, 0.8f, 0.1f};
  vx::ps_par.bcolor_size = 3;
  vx::ps_par.icolors = {0.1f, 0.9f, 0.2f, -0.4f, 0.3f, 0, 0.2f, 0.5f};
  vx::ps_par.n_icolors = 2;
  vx::ps_par.icolor_size = 4;
  vx::ps_par.fonts = {"Courier", "Helvetica"};
  vx::ps_par.n_fonts = 2;
  compare(true);
}

TEST_F(StyleThroughProlog, CmykTableWithGreyBackgroundAndNoFonts) {
  vx::ps_par.gcolors = {0.1f, 0.9f, 0, 0.2f, 0.3f, 0, 0.3f, 0.1f, 0, 0.1f, 0.4f, 1};
  vx::ps_par.n_gcolors = 3;
  vx::ps_par.gcolor_size = 4;
  vx::ps_par.bcolor = {0.7f, 0.2f};  // two colours of one: the first is the background
  vx::ps_par.bcolor_size = 1;
  vx::ps_par.icolors = {0.3f, 0.6f, 0.9f, 1.1f};
  vx::ps_par.n_icolors = 4;
  vx::ps_par.icolor_size = 1;
  compare(false);
}

TEST_F(StyleThroughProlog, ShortTablesTwoAndFiveComponentsAndNoBackground) {
  // Declared 4 colours of 3 with only 9 values: 3 colours, read with the
  // declared stride, the last components past the values.
  vx::ps_par.gcolors = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  vx::ps_par.n_gcolors = 4;
  vx::ps_par.gcolor_size = 3;
  vx::ps_par.back_col = 0;
  vx::ps_par.icolors = {0.25f, 0.75f, 0, 0, 0, 0, 0, 0, 0, 0};
  vx::ps_par.n_icolors = 2;
  vx::ps_par.icolor_size = 5;
  vx::ps_par.fonts = {"Symbol"};
  vx::ps_par.n_fonts = 1;
  compare(false);
}

TEST_F(StyleThroughProlog, TwoComponentsEmptyImagesAndBackgroundWithoutColours) {
  vx::ps_par.gcolors = {0.4f, 0.6f, 0.9f, 0.1f};
  vx::ps_par.n_gcolors = 2;
  vx::ps_par.gcolor_size = 2;
  vx::ps_par.back_col = 5;
  compare(true);
}

TEST_F(StyleThroughProlog, NoColoursAtAll) {
  vx::ps_par.back_col = 2;
  compare(false);
}

}  // namespace
