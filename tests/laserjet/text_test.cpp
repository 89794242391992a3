// The stroke font, text layout and point marks on the LaserJet page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "laserjet/device.h"
#include "laserjet/stroke_font.h"
#include "lj_fixture.h"

namespace {

using vxtest::LaserJetPage;

std::vector<int> points_of(const vx::Glyph& g) { return {g.points.begin(), g.points.end()}; }

TEST(StrokeFont, GivenRowsAreExact) {
  struct Row {
    int code, n, left, right;
    std::vector<int> points;
  };
  const Row rows[] = {
      {32, 0, -8, 8, {}},
      {65, 8, -9, 9, {0, 12, -8, -9, 31, 31, 0, 12, 8, -9, 31, 31, -6, -4, 6, -4}},
      {72, 8, -11, 11, {-7, 12, -7, -9, 31, 31, 7, 12, 7, -9, 31, 31, -7, 2, 7, 2}},
      {48, 17, -10, 10, {-1, 12, -4, 11, -6, 8, -7, 3, -7, 0, -6, -5, -4, -8, -1, -9, 1, -9,
                         4, -8, 6, -5, 7, 0, 7, 3, 6, 8, 4, 11, 1, 12, -1, 12}},
      {124, 2, -4, 4, {0, 16, 0, -16}},
  };
  for (const Row& r : rows) {
    const vx::Glyph g = vx::lj_glyph(r.code);
    EXPECT_EQ(g.n, r.n) << r.code;
    EXPECT_EQ(g.left, r.left) << r.code;
    EXPECT_EQ(g.right, r.right) << r.code;
    EXPECT_EQ(points_of(g), r.points) << r.code;
  }
}

TEST(StrokeFont, DefaultGlyphServesEveryOtherCode) {
  const vx::Glyph d = vx::lj_glyph(200);
  EXPECT_EQ(d.n, 62);
  EXPECT_EQ(d.left, -11);
  EXPECT_EQ(d.right, 11);
  int lifts = 0;
  for (int i = 0; i < d.n; ++i) lifts += d.points[static_cast<std::size_t>(2 * i)] == vx::kGlyphPenLift;
  EXPECT_EQ(lifts + 1, 6) << "six strokes";
  for (int code : {0, 10, 31, 128, 255, -1}) {
    EXPECT_EQ(points_of(vx::lj_glyph(code)), points_of(d)) << code;
  }
  EXPECT_NE(points_of(vx::lj_glyph(127)), points_of(d));
}

TEST(StrokeFont, EveryGlyphKeepsTheMetrics) {
  for (int code = 33; code <= 127; ++code) {
    const vx::Glyph g = vx::lj_glyph(code);
    EXPECT_LT(g.left, 0) << code;
    EXPECT_GT(g.right, 0) << code;
    EXPECT_GE(g.n, 2) << code;
    int lowest = 99, highest = -99;
    bool pen_down = false;
    int strokes = 0;
    for (int i = 0; i < g.n; ++i) {
      const int gx = g.points[static_cast<std::size_t>(2 * i)];
      const int gy = g.points[static_cast<std::size_t>(2 * i + 1)];
      if (gx == vx::kGlyphPenLift && gy == vx::kGlyphPenLift) {
        EXPECT_TRUE(pen_down) << code << ": a lift must end a stroke";
        pen_down = false;
        continue;
      }
      if (pen_down) ++strokes;
      pen_down = true;
      EXPECT_GE(gx, g.left - 1) << code;
      EXPECT_LE(gx, g.right + 1) << code;
      EXPECT_GE(gy, -16) << code;
      EXPECT_LE(gy, 16) << code;
      lowest = std::min(lowest, gy);
      highest = std::max(highest, gy);
    }
    EXPECT_GT(strokes, 0) << code;
    if (code >= 'A' && code <= 'Z') {
      EXPECT_EQ(highest, 12) << static_cast<char>(code);
      EXPECT_EQ(lowest, code == 'Q' ? -11 : -9) << static_cast<char>(code);
    }
    if (code >= '0' && code <= '9') {
      EXPECT_EQ(highest, 12) << static_cast<char>(code);
      EXPECT_EQ(lowest, -9) << static_cast<char>(code);
    }
  }
  EXPECT_EQ(vx::lj_string_width("AH 0|"), 18 + 22 + 16 + 20 + 8);
  EXPECT_EQ(vx::lj_string_width(""), 0);
}

class Text : public LaserJetPage {
 protected:
  void SetUp() override {
    LaserJetPage::SetUp();
    start(75, false);
    vx::lj.char_height = 28.0f;  // one glyph unit is one dot
  }
  void text(int x, int y, const char* s, float adj, float angle = 0.0f) {
    vx::bgrp(vx::bg_string_angle) = angle;
    vx::hplj_ztextz(static_cast<float>(x), dev_y(y), s, static_cast<int>(std::strlen(s)), adj);
  }
  static bool column(int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      if (!vx::lj_dot(x, y)) return false;
    return true;
  }
  static bool row(int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
      if (!vx::lj_dot(x, y)) return false;
    return true;
  }
  static int ink(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += vx::lj_dot(x, y);
    return n;
  }
};

TEST_F(Text, TheLetterHAtAngleZero) {
  text(100, 200, "HH", 0.0f);
  EXPECT_TRUE(column(104, 188, 209));
  EXPECT_TRUE(column(118, 188, 209));
  EXPECT_TRUE(row(198, 104, 118));
  EXPECT_EQ(ink(90, 180, 121, 215), 22 + 22 + 13);
  // The second glyph starts from 122 and has its origin at 133.
  EXPECT_TRUE(column(126, 188, 209));
  EXPECT_TRUE(column(140, 188, 209));
  EXPECT_EQ(ink(0, 0, 200, 300), 2 * 57);
  EXPECT_EQ(vx::lj.cur_x, 100);  // the current point stays at the text's point
  EXPECT_EQ(vx::lj.cur_y, 200);
}

TEST_F(Text, AtNinetyDegreesTheStringRunsUpward) {
  text(100, 200, "HH", 0.0f, 90.0f);
  // Origin (100, 189): a glyph point (gx, gy) lands on (100 - gy, 189 - gx).
  EXPECT_TRUE(row(196, 88, 109));
  EXPECT_TRUE(row(182, 88, 109));
  EXPECT_TRUE(column(98, 182, 196));
  // The second glyph: origin 22 dots further up.
  EXPECT_TRUE(row(174, 88, 109));
  EXPECT_TRUE(row(160, 88, 109));
  EXPECT_EQ(ink(80, 150, 120, 200), 2 * 57);
}

TEST_F(Text, JustificationPlacesTheString) {
  text(100, 100, "H", 1.0f);  // ends at the point: origin 100 - 22 + 11
  EXPECT_TRUE(column(82, 88, 109));
  EXPECT_TRUE(column(96, 88, 109));
  text(100, 300, "H", 0.5f);  // centred on the point
  EXPECT_TRUE(column(93, 288, 309));
  EXPECT_TRUE(column(107, 288, 309));
  // A negative justification starts the string after the point: 6.6 dots,
  // rounded half away from zero to 7, so the origin is at 100 + 7 + 11.
  text(100, 500, "H", -0.3f);
  EXPECT_TRUE(column(111, 488, 509));
  EXPECT_TRUE(column(125, 488, 509));
  EXPECT_EQ(ink(100, 480, 130, 515), 57);
}

TEST_F(Text, TextIsSolidAndLeavesTheLineTypeInForce) {
  vx::bgrp(vx::bg_line_type) = 2;
  vx::hplj_zseekz(0, dev_y(0));  // line type 2 selected by the move
  text(100, 200, "I", 0.0f);
  EXPECT_TRUE(column(104, 188, 209));
  vx::lj_draw_line(0, 400, 7, 400);
  EXPECT_FALSE(vx::lj_dot(0, 400));
  EXPECT_TRUE(vx::lj_dot(3, 400));
}

TEST_F(Text, OtherCodesDrawTheDefaultGlyphAndNulEndsTheText) {
  const char s[] = {static_cast<char>(200), 0, 'H'};
  vx::bgrp(vx::bg_string_angle) = 0;
  vx::hplj_ztextz(100, dev_y(200), s, 3, 0.0f);
  // The circle of the default glyph, origin at 111: its right end (11, 1).
  EXPECT_TRUE(vx::lj_dot(122, 199));
  EXPECT_EQ(ink(123, 150, 200, 250), 0);  // nothing after the NUL
}

TEST_F(Text, NoCharactersDrawsNothingAndKeepsThePage) {
  vx::hplj_zseekz(0, dev_y(0));
  vx::lj_set_dot(5, 5);
  vx::bgrp(vx::bg_message_control) = 0;
  const std::vector<std::uint8_t> before = vx::lj.bitmap;
  testing::internal::CaptureStderr();
  vx::hplj_ztextz(10, dev_y(10), "H", 0, 0.0f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "GR-Z Error from Routine ztextz\nNumber of characters not positive\n");
  EXPECT_EQ(vx::lj.bitmap, before);
  text(100, 200, "H", 0.0f);  // still drawn
  const vxhost::PclPage page = finish();
  // The dot from before the empty text reaches the page, and so does the H.
  EXPECT_TRUE(page.at(page.left + 5 * 4, 60 + 5 * 4));
  int ink = 0;
  for (int y = 60 + 180 * 4; y < 60 + 220 * 4; ++y)
    for (int x = page.left + 100 * 4; x < page.left + 130 * 4; ++x) ink += page.at(x, y);
  EXPECT_GT(ink, 0);
}

class Points : public Text {
 protected:
  void mark(float px, float py, float plot_char) {
    vx::bgrp(vx::bg_plot_char) = plot_char;
    const float x[] = {px}, y[] = {dev_y(static_cast<int>(py))};
    vx::laserjet_device().points({x, y, 1});
  }
};

TEST_F(Points, DotsCharactersAndSymbols) {
  mark(50, 50, 46);  // "." is one dot
  EXPECT_EQ(ink(40, 40, 60, 60), 1);
  EXPECT_TRUE(vx::lj_dot(50, 50));

  mark(100, 100, 42);  // "*" centred on its origin
  EXPECT_TRUE(column(100, 94, 106));
  EXPECT_EQ(vx::lj.cur_x, 100);

  mark(200, 200, 3);  // symbol 3, a plus, drawn by the symbol rule
  EXPECT_TRUE(vx::lj_dot(200, 200));
  EXPECT_GT(ink(190, 200, 210, 200), 5);
  EXPECT_GT(ink(200, 190, 200, 210), 5);
  EXPECT_EQ(ink(195, 195, 199, 199), 0);

  mark(300, 300, 31.5f);  // symbol 31 is outside the table
  EXPECT_EQ(ink(280, 280, 320, 320), 0);
  mark(300, 300, 200);  // low 8 bits as a signed code: below 32, a symbol number out of range
  EXPECT_EQ(ink(280, 280, 320, 320), 0);
}

TEST_F(Points, TheClipRectangleDecidesAndItsEdgeIsInside) {
  vx::bgrp(vx::bg_clip_xmin) = 10;
  vx::bgrp(vx::bg_clip_xmax) = 20;
  vx::bgrp(vx::bg_clip_ymin) = dev_y(20);
  vx::bgrp(vx::bg_clip_ymax) = dev_y(10);
  vx::bgrp(vx::bg_plot_char) = 46;
  // The test is made in reals: 9.7 and 20.3 would round onto the edges.
  const float x[] = {10, 20, 9, 21, 15, 9.7f, 20.3f};
  const float y[] = {dev_y(10), dev_y(20), dev_y(15), dev_y(15), dev_y(9), dev_y(12), dev_y(14)};
  vx::laserjet_device().points({x, y, 7});
  EXPECT_TRUE(vx::lj_dot(10, 10));
  EXPECT_TRUE(vx::lj_dot(20, 20));
  EXPECT_EQ(ink(0, 0, 40, 40), 2);
}

TEST_F(Points, CharactersStayUprightWhateverTheCharacterAngle) {
  mark(100, 100, 'L');
  vx::bgrp(vx::bg_char_angle) = 90;
  mark(300, 300, 'L');
  int differ = 0;
  for (int dy = -20; dy <= 20; ++dy)
    for (int dx = -20; dx <= 20; ++dx)
      differ += vx::lj_dot(100 + dx, 100 + dy) != vx::lj_dot(300 + dx, 300 + dy);
  EXPECT_GT(ink(80, 80, 120, 120), 10);
  EXPECT_EQ(differ, 0);
}

TEST_F(Points, DotsFollowTheDashesOfTheLineTypeInForce) {
  // Line type 2 inks every fourth dot of a walk; the dots of one request
  // continue the pattern, so only the fourth is drawn.
  vx::bgrp(vx::bg_line_type) = 2;
  vx::bgrp(vx::bg_plot_char) = '.';
  const float x[] = {50, 60, 70, 80};
  const float y[] = {dev_y(50), dev_y(50), dev_y(50), dev_y(50)};
  vx::laserjet_device().points({x, y, 4});
  EXPECT_TRUE(vx::lj_dot(80, 50));
  EXPECT_EQ(ink(40, 40, 90, 60), 1);
  EXPECT_EQ(vx::bgrp(vx::bg_line_type), 2.0f);
}

TEST_F(Points, SymbolSizeIsTwiceTheTerminalsOverTheExpansion) {
  // 0.8 * 0.15 inch at 0.01 inch per user unit and 1 unit a dot: 12 dots.
  mark(100, 100, 0);  // a square
  EXPECT_TRUE(row(94, 94, 106));
  EXPECT_TRUE(row(106, 94, 106));
  EXPECT_FALSE(vx::lj_dot(93, 94));
  vx::bgrp(vx::bg_cex) = 2;  // the expansion halves the default
  mark(200, 200, 0);
  EXPECT_TRUE(row(197, 197, 203));
  EXPECT_FALSE(vx::lj_dot(196, 197));
}

}  // namespace
