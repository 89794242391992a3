// The segment clipper over a table of segments against one rectangle.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <limits>
#include <string>

#include "graphics/graphics.h"

namespace vx {
namespace {

struct ClipCase {
  const char* name;
  std::array<float, 2> x, y;  // the segment
  int ncl;
  std::array<float, 2> xout, yout;  // checked when ncl >= 0
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rectangle x 0..100, y 0..50: tolerances 0.01 in x and 0.005 in y.
const ClipCase kCases[] = {
    {"inside", {10, 90}, {10, 40}, 0, {10, 90}, {10, 40}},
    {"wholly left", {-20, -5}, {10, 40}, -1, {}, {}},
    {"wholly above", {10, 90}, {60, 70}, -1, {}, {}},
    {"out through the right edge", {50, 150}, {25, 35}, 1, {50, 100}, {25, 30}},
    {"in through the bottom edge", {20, 20}, {-30, 30}, 1, {20, 20}, {0, 30}},
    {"across, left to right", {-50, 150}, {25, 25}, 2, {0, 100}, {25, 25}},
    {"across, right to left keeps its direction", {150, -50}, {25, 25}, 2, {100, 0}, {25, 25}},
    {"vertical, bottom to top", {50, 50}, {-10, 60}, 2, {50, 50}, {0, 50}},
    {"across the top left corner region", {-10, 50}, {25, 85}, 2, {0, 15}, {35, 50}},
    {"passes below the bottom left corner", {-10, 5}, {5, -10}, -1, {}, {}},
    {"through the corner", {-10, 10}, {-10, 10}, 2, {0, 10}, {0, 10}},
    {"horizontal on the bottom edge is not cut", {10, 90}, {0, 0}, 0, {10, 90}, {0, 0}},
    {"horizontal on the top edge is not cut", {10, 90}, {50, 50}, 0, {10, 90}, {50, 50}},
    {"horizontal just below the band", {10, 90}, {-0.01f, -0.01f}, -1, {}, {}},
    {"vertical inside the tolerance band", {100.005f, 100.005f}, {10, 40}, 0,
     {100.005f, 100.005f}, {10, 40}},
    {"crossing inside the tolerance band is cut", {10, 100.005f}, {10, 40}, 1, {10, 100},
     {10, 10 + 30 * (90 / 90.005f)}},
    {"vertical beyond the tolerance band", {100.02f, 100.02f}, {10, 40}, -1, {}, {}},
    {"endpoint on the right edge", {50, 100}, {25, 25}, 0, {50, 100}, {25, 25}},
    {"NaN endpoint", {kNaN, 50}, {10, 20}, -1, {}, {}},
};

class ClipTable : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTable, MatchesTheExpectedCut) {
  const ClipCase& c = GetParam();
  for (const bool reversed_limits : {false, true}) {
    SCOPED_TRACE(reversed_limits ? "limits given high to low" : "limits given low to high");
    const std::array<float, 2> xlim = reversed_limits ? std::array<float, 2>{100, 0}
                                                      : std::array<float, 2>{0, 100};
    const std::array<float, 2> ylim = reversed_limits ? std::array<float, 2>{50, 0}
                                                      : std::array<float, 2>{0, 50};
    std::array<float, 2> xout{}, yout{};
    int ncl = 99;
    lclipz(c.x, c.y, xlim, ylim, xout, yout, ncl);
    EXPECT_EQ(ncl, c.ncl);
    if (c.ncl < 0) continue;
    for (int i = 0; i < 2; ++i) {
      EXPECT_FLOAT_EQ(xout[i], c.xout[i]) << "x of endpoint " << i + 1;
      EXPECT_FLOAT_EQ(yout[i], c.yout[i]) << "y of endpoint " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lclipz, ClipTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                           std::string s;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return s;
                         });

TEST(Lclipz, ZeroWidthRectangleKeepsASegmentOnIt) {
  const std::array<float, 2> x{50, 50}, y{10, 40}, xlim{50, 50}, ylim{0, 50};
  std::array<float, 2> xout{}, yout{};
  int ncl = 99;
  lclipz(x, y, xlim, ylim, xout, yout, ncl);
  EXPECT_EQ(ncl, 0);
  EXPECT_EQ(yout[1], 40.0f);
}

TEST(Lclipz, OutputMayBeTheInputArrays) {
  std::array<float, 2> x{-50, 150}, y{25, 25};
  const std::array<float, 2> xlim{0, 100}, ylim{0, 50};
  int ncl = 99;
  lclipz(x, y, xlim, ylim, x, y, ncl);
  EXPECT_EQ(ncl, 2);
  EXPECT_EQ(x, (std::array<float, 2>{0, 100}));
}

}  // namespace
}  // namespace vx
