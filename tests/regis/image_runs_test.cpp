/*
 * Checks the arithmetic that turns a grid of values into runs of equally coloured cells. A value
 * range yields a scale, the scale maps each value to a level, and neighbouring cells of one level
 * in a row are reported as one run. Boundary positions are converted to device units separately.
 */
#include "graphics/image_runs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace vx {

// GoogleTest finds this through argument-dependent lookup, so it stands outside the unnamed
// namespace.
void PrintTo(const ImageRun& r, std::ostream* os) {
  *os << "{row " << r.row << ", cells " << r.first << ".." << r.last << ", level " << r.level
      << "}";
}

namespace {

TEST(ImageRange, OrderedWidenedAndScaled) {
  // The scale is (ncolors - 1) / (hi - lo), here 5 / 10. Equal limits are moved half a unit apart
  // each way, which avoids a division by zero.
  const ImageRange swapped = image_range(10.0f, 0.0f, 6);
  EXPECT_EQ(swapped.lo, 0.0f);
  EXPECT_EQ(swapped.hi, 10.0f);
  EXPECT_EQ(swapped.scale, 0.5f);
  const ImageRange flat = image_range(5.0f, 5.0f, 6);
  EXPECT_EQ(flat.lo, 4.5f);
  EXPECT_EQ(flat.hi, 5.5f);
  EXPECT_EQ(flat.scale, 5.0f);
}

struct LevelCase {
  float zlow, zhigh;
  int ncolors;
  float v;
  int level;
};

TEST(ImageLevel, ValuesMapOntoOneToNColorsAndMissingIsMarked) {
  const float missing = -1.0f;
  // A level is 1 + trunc((v - lo) * scale), so 0.99 gives 1 + trunc(4.95) = 5. Values outside the
  // range are not clamped to the colours: 3.0 gives 16 and -0.5 gives -1. Only results beyond int
  // are pinned, and NaN gives INT_MIN.
  const std::vector<LevelCase> cases{
      {0.0f, 1.0f, 6, 1.0f, 6},    {0.0f, 1.0f, 6, 0.99f, 5},  {0.0f, 1.0f, 6, 0.0f, 1},
      {5.0f, 5.0f, 6, 5.0f, 3},    {10.0f, 0.0f, 6, 10.0f, 6}, {0.0f, 1.0f, 6, 3.0f, 16},
      {0.0f, 1.0f, 6, -0.5f, -1},  {0.0f, 1.0f, 6, -1.0f, kImageMissing},
      {0.0f, 10.0f, 6, 1.9f, 1},   {0.0f, 10.0f, 6, 2.0f, 2},
      {0.0f, 1.0f, 6, 1e30f, 2147483647},
      {0.0f, 1.0f, 6, std::nanf(""), INT_MIN},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(image_level(c.v, image_range(c.zlow, c.zhigh, c.ncolors), missing), c.level);
  }
}

TEST(ImageBoundaries, RoundedDeviceUnitsForTheBoundariesPresent) {
  const std::vector<float> v{0.0f, 0.24f, 0.25f, -1.0f};
  // Each result is offset + scale * v, rounded: 10.48 becomes 10 and 10.5 becomes 11.
  EXPECT_EQ(image_boundaries(v, 4, 10.0f, 2.0f), (std::vector<int>{10, 10, 11, 8}));
  EXPECT_EQ(image_boundaries(v, 9, 0.0f, 1.0f).size(), 4u);
  EXPECT_TRUE(image_boundaries(v, 0, 0.0f, 1.0f).empty());
}

struct RunCase {
  const char* name;
  std::vector<float> z;
  int nx, ny;
  std::vector<ImageRun> runs;
};

TEST(ImageRuns, EqualLevelsOfARowMerge) {
  // Range 0..5 with 6 levels: level = 1 + trunc(v); -1 is missing.
  const ImageRange range = image_range(0.0f, 5.0f, 6);
  const float m = -1.0f;
  // nx and ny count boundaries, so there are (nx - 1) by (ny - 1) cells, with values stored row by
  // row. A run lists row, first cell, last cell (inclusive) and level.
  const std::vector<RunCase> cases{
      {"2 2 2 4", {1.5f, 1.0f, 1.9f, 3.0f}, 5, 2, {{0, 0, 2, 2}, {0, 3, 3, 4}}},
      {"missing splits equal cells", {2.0f, m, 2.0f}, 4, 2, {{0, 0, 0, 3}, {0, 2, 2, 3}}},
      {"a row of missing values", {m, m, m, 1.0f, 1.0f, 1.0f}, 4, 3, {{1, 0, 2, 2}}},
      {"rows never merge", {0.0f, 0.0f, 0.0f, 0.0f}, 3, 3, {{0, 0, 1, 1}, {1, 0, 1, 1}}},
      {"one cell", {4.0f}, 2, 2, {{0, 0, 0, 5}}},
      {"values run out", {0.0f, 0.0f, 0.0f, 3.0f}, 4, 3, {{0, 0, 2, 1}, {1, 0, 0, 4}}},
      {"extra values are not used", {0.0f, 3.0f, 3.0f, 3.0f}, 3, 2, {{0, 0, 0, 1}, {0, 1, 1, 4}}},
      {"no cells across", {1.0f}, 1, 5, {}},
      {"no cells down", {1.0f}, 5, 1, {}},
      {"no boundaries", {1.0f}, 0, -3, {}},
      {"no values", {}, 3, 3, {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ImageRun> got;
    for_each_image_run(c.z, c.nx, c.ny, range, m, [&](const ImageRun& r) { got.push_back(r); });
    EXPECT_EQ(got, c.runs);
  }
}

}  // namespace
}  // namespace vx
