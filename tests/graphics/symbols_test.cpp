// The plotting-symbol rule, observed through a device that records the
// outlines and fills.
#include <gtest/gtest.h>

#include <vector>

#include "core/bgrp.h"
#include "core/null_device.h"
#include "graphics/draw.h"
#include "graphics/terminal_block.h"

namespace vx {
namespace {

// Each test hands a symbol number and point coordinates to draw, which runs the symbol rule on a
// recording device and returns the outlines and fills in the order they were requested. The
// strokes pass through the global g_strokes, which draw empties first, so a result holds one
// call's output. Expected vertices are rebuilt from the half sizes rx and ry and compared as exact
// floats, so the order of the arithmetic matters as well as its value.
struct Stroke {
  bool filled;
  std::vector<float> x, y;
};

std::vector<Stroke> g_strokes;

// Every outline and fill the symbol rule asks for.
class StrokeDevice final : public NullDevice {
 public:
  void lines(const PathView& p) override { record(false, p); }
  void polygon(const PathView& p) override { record(true, p); }

 private:
  // Copies the vertices, so a stroke stays valid after the request returns. On a length mismatch
  // the fatal assertion leaves only this function: the stroke is not stored and the drawing goes
  // on.
  static void record(bool filled, const PathView& p) {
    ASSERT_EQ(p.x.size(), static_cast<std::size_t>(p.n));
    ASSERT_EQ(p.y.size(), static_cast<std::size_t>(p.n));
    g_strokes.push_back({filled, {p.x.begin(), p.x.end()}, {p.y.begin(), p.y.end()}});
  }
};

constexpr float kDefaultSize = 0.06f;

// The point count comes from x alone, so y must have the same length. The result is a copy, which
// a later draw does not change.
std::vector<Stroke> draw(int symbol, std::vector<float> x, std::vector<float> y) {
  g_strokes.clear();
  StrokeDevice dev;
  mark_symbols(dev, {x, y, static_cast<int>(x.size())}, symbol, {kDefaultSize, false});
  return g_strokes;
}

class Symbols : public ::testing::Test {
 protected:
  // Resets the whole block for each test, so a symbol size set by one test does not carry into the
  // next.
  void SetUp() override { vxtest::initialise_default_block(); }
  // Half sizes in user units for the default size.
  const float rx = kDefaultSize / (2.0f * 7.06f);
  // The divisors must match the scales of the default block: 0.06 / (2 * 3.01) is about 0.00997
  // user units.
  const float ry = kDefaultSize / (2.0f * 3.01f);
};

TEST_F(Symbols, SquareIsOneClosedOutlineOfFive) {
  const std::vector<Stroke> s = draw(0, {0.3f}, {0.5f});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FALSE(s[0].filled);
  // The fifth vertex repeats the first to close the outline; x runs between about 0.29575 and
  // 0.30425.
  EXPECT_EQ(s[0].x, (std::vector<float>{0.3f - rx, 0.3f + rx, 0.3f + rx, 0.3f - rx, 0.3f - rx}));
  EXPECT_EQ(s[0].y, (std::vector<float>{0.5f + ry, 0.5f + ry, 0.5f - ry, 0.5f - ry, 0.5f + ry}));
}

TEST_F(Symbols, OctagonVerticesAreBuiltStepByStep) {
  const float x0 = 0.3f, y0 = 0.5f, hx = rx / 2.0f, hy = ry / 2.0f;
  const float left = x0 - hx, right = x0 + hx, far_left = left - hx, far_right = right + hx;
  // Each level is taken from the one before: with ry about 0.00997 they are roughly 0.50997,
  // 0.50498, 0.49502 and 0.49003.
  const float top = y0 + ry, upper = top - hy, lower = upper - ry, bottom = lower - hy;
  // The chained positions differ from single offsets at this point, so the
  // comparison below tells the two ways of computing apart.
  ASSERT_NE(far_right, x0 + rx);
  ASSERT_NE(bottom, y0 - ry);
  const std::vector<Stroke> s = draw(1, {x0}, {y0});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].x, (std::vector<float>{left, right, far_right, far_right, right, left, far_left,
                                        far_left, left}));
  EXPECT_EQ(s[0].y,
            (std::vector<float>{top, top, upper, lower, bottom, bottom, lower, upper, top}));
}

TEST_F(Symbols, ShapeCountsAndStrokesPerSymbol) {
  struct Case {
    int symbol;
    // Outline counts include the repeated closing vertex and filled ones do not, so a triangle has
    // 4 as an outline and 3 when filled.
    std::vector<std::pair<bool, std::size_t>> strokes;  // filled, vertex count
  };
  const Case cases[] = {
      {2, {{false, 4}}},                            // triangle
      {3, {{false, 2}, {false, 2}}},                // plus: two strokes
      {4, {{false, 2}, {false, 2}}},                // cross
      {5, {{false, 5}}},                            // diamond
      {7, {{false, 5}, {false, 2}, {false, 2}}},    // square and cross
      {8, {{false, 2}, {false, 2}, {false, 2}, {false, 2}}},
      {10, {{false, 9}, {false, 2}, {false, 2}}},   // octagon and plus
      {11, {{false, 4}, {false, 4}}},               // two triangles
      {14, {{false, 7}}},                           // square with triangle
      {15, {{true, 4}}},                            // filled square, no closing vertex
      {16, {{true, 8}}},
      {17, {{true, 3}}},
      {18, {{true, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::vector<Stroke> s = draw(c.symbol, {0.3f}, {0.5f});
    // Must be fatal, because the loop indexes both lists by the same i.
    ASSERT_EQ(s.size(), c.strokes.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i].filled, c.strokes[i].first) << i;
      EXPECT_EQ(s[i].x.size(), c.strokes[i].second) << i;
    }
  }
}

TEST_F(Symbols, PlusArmsAndApexDownTriangle) {
  std::vector<Stroke> s = draw(3, {0.3f}, {0.5f});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].x, (std::vector<float>{0.3f + rx, 0.3f - rx}));
  EXPECT_EQ(s[0].y, (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(s[1].x, (std::vector<float>{0.3f, 0.3f}));
  EXPECT_EQ(s[1].y, (std::vector<float>{0.5f + ry, 0.5f - ry}));
  s = draw(6, {0.3f}, {0.5f});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].x, (std::vector<float>{0.3f - rx, 0.3f + rx, 0.3f, 0.3f - rx}));
  EXPECT_EQ(s[0].y, (std::vector<float>{0.5f + ry, 0.5f + ry, 0.5f - ry, 0.5f + ry}));
}

TEST_F(Symbols, EveryPointGetsItsShapesInOrder) {
  const std::vector<Stroke> s = draw(12, {0.2f, 0.6f}, {0.4f, 0.8f});  // square and plus
  // Three strokes per point, the square and then the plus's two arms, so the second point starts
  // at index 3 and index 5 is its vertical arm.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].x[0], 0.2f - rx);
  EXPECT_EQ(s[1].x[0], 0.2f + rx);
  EXPECT_EQ(s[3].x[0], 0.6f - rx);
  EXPECT_EQ(s[5].y[1], 0.8f - ry);
}

TEST_F(Symbols, SymbolSizeOverridesTheDefault) {
  // draw does not reset the block, so this value holds until it is replaced below.
  bgrp(bg_symbol_size) = 0.2f;
  const std::vector<Stroke> s = draw(0, {0.3f}, {0.5f});
  ASSERT_EQ(s.size(), 1u);
  // The half width becomes 0.2 / 14.12, about 0.01416, instead of 0.00425.
  EXPECT_EQ(s[0].x[1], 0.3f + 0.2f / (2.0f * 7.06f));
  EXPECT_EQ(s[0].y[0], 0.5f + 0.2f / (2.0f * 3.01f));
  bgrp(bg_symbol_size) = -1.0f;  // not greater than 0: the default again
  EXPECT_EQ(draw(0, {0.3f}, {0.5f})[0].x[1], 0.3f + rx);
}

TEST_F(Symbols, OutOfTableSymbolsAndNoPointsDrawNothing) {
  EXPECT_TRUE(draw(19, {0.3f}, {0.5f}).empty());
  EXPECT_TRUE(draw(31, {0.3f}, {0.5f}).empty());
  EXPECT_TRUE(draw(-1, {0.3f}, {0.5f}).empty());
  EXPECT_TRUE(draw(0, {}, {}).empty());
}

}  // namespace
}  // namespace vx
