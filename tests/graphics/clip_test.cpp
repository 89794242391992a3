// The segment clipper over a table of segments against one rectangle.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "graphics/clip_box.h"
#include "graphics/graphics.h"

namespace vx {
namespace {

// One row of the table. In the rows below, ncl is -1 for a rejected segment, 0 for one returned as
// it was and positive for one that was cut. It is not simply the number of moved ends: the row
// through the corner expects 2 although only its first end changes, from (-10, -10) to (0, 0).
struct ClipCase {
  const char* name;
  std::array<float, 2> x, y;  // the segment
  int ncl;
  std::array<float, 2> xout, yout;  // checked when ncl >= 0
};

// Ordered comparisons with NaN are false, so a check that only looks for ends beyond an edge would
// let such a segment through. Its row expects rejection.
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

// Runs each row with the limits of both axes in either order and expects the same ends both times.
TEST_P(ClipTable, MatchesTheExpectedCut) {
  const ClipCase& c = GetParam();
  for (const bool reversed_limits : {false, true}) {
    SCOPED_TRACE(reversed_limits ? "limits given high to low" : "limits given low to high");
    const std::array<float, 2> xlim = reversed_limits ? std::array<float, 2>{100, 0}
                                                      : std::array<float, 2>{0, 100};
    const std::array<float, 2> ylim = reversed_limits ? std::array<float, 2>{50, 0}
                                                      : std::array<float, 2>{0, 50};
    std::array<float, 2> xout{}, yout{};
    // No row expects 99, so a count left unset shows up as a mismatch.
    int ncl = 99;
    lclipz(c.x, c.y, xlim, ylim, xout, yout, ncl);
    EXPECT_EQ(ncl, c.ncl);
    // A rejected segment has no expected ends; go on to the other order of limits.
    if (c.ncl < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Cut ends come from float arithmetic, so a few units in the last place are allowed. Across
      // the top left corner the line is y = x + 35, which meets x = 0 at y = 35 and y = 50 at x =
      // 15.
      EXPECT_FLOAT_EQ(xout[i], c.xout[i]) << "x of endpoint " << i + 1;
      EXPECT_FLOAT_EQ(yout[i], c.yout[i]) << "y of endpoint " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lclipz, ClipTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                           // GoogleTest takes only letters, digits and underscores here and wants
                           // unique names, so two rows must still differ after the replacement.
                           std::string s;
                           // isalnum is undefined for a negative char, hence the cast.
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
  // The outputs start at zero, so 40 shows that an uncut segment is copied out too.
  EXPECT_EQ(yout[1], 40.0f);
}

// With the outputs aliasing the inputs, the clipper must not read an input coordinate again after
// overwriting it.
TEST(Lclipz, OutputMayBeTheInputArrays) {
  std::array<float, 2> x{-50, 150}, y{25, 25};
  const std::array<float, 2> xlim{0, 100}, ylim{0, 50};
  int ncl = 99;
  lclipz(x, y, xlim, ylim, x, y, ncl);
  EXPECT_EQ(ncl, 2);
  EXPECT_EQ(x, (std::array<float, 2>{0, 100}));
}

TEST(Lclipz, ShortcutForSegmentsInsideAgreesWithTheEdgeByEdgeClip) {
  // Ends scattered over the rectangle and within a few tolerances and a few
  // single-precision steps of its edges, on rectangles far from the origin
  // and tiny ones too.
  std::mt19937 rng(5);
  // Near 1e6 floats are 0.0625 apart, while a tolerance of the second rectangle is only about
  // 0.0003, so adding it is lost in rounding. The fourth rectangle gives its limits high to low.
  const std::array<std::array<float, 4>, 4> rects{{{0, 100, 0, 50},
                                                   {1e6f, 1e6f + 3, -2, 5},
                                                   {-1e-3f, 2e-3f, 7e-30f, 8e-30f},
                                                   {799, 0, 479, 0}}};
  for (const auto& r : rects) {
    const std::array<float, 2> xlim{r[0], r[1]}, ylim{r[2], r[3]};
    const float lo[2] = {std::min(r[0], r[1]), std::min(r[2], r[3])};
    const float hi[2] = {std::max(r[0], r[1]), std::max(r[2], r[3])};
    // Draws one coordinate for the given axis: anywhere between the limits, up to three tolerances
    // either side of an edge, or two tolerances above an edge. For x 0..100 the last gives about
    // 0.02, inside, or 100.02, outside.
    auto coordinate = [&](int axis) {
      const float eps = (hi[axis] - lo[axis]) * 0.0001f;
      std::uniform_int_distribution<int> pick(0, 3), steps(-3, 3), ulps(-4, 4);
      float v = 0;
      switch (pick(rng)) {
        case 0: v = std::uniform_real_distribution<float>(lo[axis], hi[axis])(rng); break;
        case 1: v = lo[axis] + static_cast<float>(steps(rng)) * eps; break;
        case 2: v = hi[axis] + static_cast<float>(steps(rng)) * eps; break;
        default: v = (pick(rng) < 2 ? lo[axis] : hi[axis]) + 2.0f * eps; break;
      }
      // Moves v by up to four adjacent floats; the sign of k gives the direction and 0 leaves v
      // alone.
      for (int k = ulps(rng); k != 0; k += k > 0 ? -1 : 1)
        v = std::nextafter(v, k > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max());
      return v;
    };
    for (int i = 0; i < 200000; ++i) {
      // Braced lists are evaluated left to right, so the order of the random draws is fixed.
      const std::array<float, 2> x{coordinate(0), coordinate(0)}, y{coordinate(1), coordinate(1)};
      std::array<float, 2> xa{}, ya{}, xb{}, yb{};
      int na = 99, nb = 99;
      lclipz(x, y, xlim, ylim, xa, ya, na);
      lclipz_edges(x, y, xlim, ylim, xb, yb, nb);
      ASSERT_EQ(na, nb) << x[0] << "," << y[0] << " " << x[1] << "," << y[1];
      if (na >= 0) {
        // Exact equality on purpose: the two routes must give the same floats, not merely close
        // ones. Rejected segments are compared by count alone.
        ASSERT_EQ(xa, xb);
        ASSERT_EQ(ya, yb);
      }
    }
  }
}

TEST(ClipBox, WellInsideKeptInFloatIsTheTestInDouble) {
  // The bounds are edges plus margins in double; a float coordinate a few
  // steps either side of each must be judged as the double comparison
  // judges it, on rectangles whose bounds are and are not floats.
  const std::array<std::array<float, 4>, 5> rects{{{0, 100, 0, 50},
                                                   {1e6f, 1e6f + 3, -2, 5},
                                                   {-1e-3f, 2e-3f, 7e-30f, 8e-30f},
                                                   {799, 0, 479, 0},
                                                   {-3e38f, 3e38f, 1, 1e30f}}};
  for (const auto& r : rects) {
    const std::array<float, 2> xlim{r[0], r[1]}, ylim{r[2], r[3]};
    const ClipBox box(xlim, ylim);
    const double lo[2] = {box.xmin + box.mx, box.ymin + box.my};
    const double hi[2] = {box.xmax - box.mx, box.ymax - box.my};
    // Strict on both sides, so a value exactly on a bound is not well inside. Widening a float to
    // double is exact and adds no error.
    auto inside = [&](int axis, float v) { return v > lo[axis] && v < hi[axis]; };
    // The axis not under test stays in the middle, leaving the other one to decide the answer.
    const float mid[2] = {box.xmin / 2 + box.xmax / 2, box.ymin / 2 + box.ymax / 2};
    for (int axis = 0; axis < 2; ++axis) {
      for (double bound : {lo[axis], hi[axis]}) {
        float v = static_cast<float>(bound);
        // Rounding the bound to float may land on either side of it. Starting three floats lower
        // and testing seven covers the rounded value and three neighbours each way.
        for (int k = 0; k < 3; ++k) v = std::nextafter(v, -std::numeric_limits<float>::infinity());
        for (int k = 0; k < 7; ++k, v = std::nextafter(v, std::numeric_limits<float>::infinity())) {
          const float x = axis == 0 ? v : mid[0], y = axis == 1 ? v : mid[1];
          EXPECT_EQ(box.well_inside(x, y), inside(0, x) && inside(1, y)) << r[0] << " " << r[2] << " " << v;
        }
      }
    }
    // NaN must fail the test, which a version written as "not outside" would get wrong.
    EXPECT_FALSE(box.well_inside(std::nanf(""), mid[1]));
  }
}

}  // namespace
}  // namespace vx
