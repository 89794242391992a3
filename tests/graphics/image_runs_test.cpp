/*
 * Checks how a grid of values becomes horizontal runs of equally coloured cells. image_range turns
 * two limits and a colour count into a scale, image_level uses it to give a value its level, and
 * image_cells works out how many cells have values. for_each_image_run combines these and hands
 * each run to a callback, while image_boundaries separately gives the device positions of cell
 * edges. The counts nx and ny are of boundaries, so a grid has one cell fewer each way.
 */
#include "graphics/image_runs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace vx {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace.
void PrintTo(const ImageRun& r, std::ostream* os) {
  *os << "{row " << r.row << ", cells " << r.first << ".." << r.last << ", level " << r.level
      << "}";
}

namespace {

// The scale is (colours - 1) / (hi - lo): 5 / 10 = 0.5 for the swapped limits. Equal limits are
// moved half a unit apart each way, which avoids a division by zero and gives 5 / 1 = 5.
TEST(ImageRange, OrderedWidenedAndScaled) {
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

// The level is 1 plus (v - lo) * scale cut toward zero: 0.99 gives 1 + 4 = 5, and -0.5 gives 1 - 2
// = -1. Levels are not clamped to the colour count, so 3.0 gives 16. Huge values and NaN have
// fixed results because a plain cast to int would be undefined for them.
TEST(ImageLevel, ValuesMapOntoOneToNColorsAndMissingIsMarked) {
  const float missing = -1.0f;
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

// Each result is offset + v * scale, with a half rounded up here: 10 + 0.25 * 2 = 10.5 gives 11. A
// count of 9 is cut to the four values present.
TEST(ImageBoundaries, RoundedDeviceUnitsForTheBoundariesPresent) {
  const std::vector<float> v{0.0f, 0.24f, 0.25f, -1.0f};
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
    // The 1000s keep the boundary arrays from being the limit, so only nx, ny and the number of
    // values decide which cells exist.
    const ImageCells cells = image_cells(c.nx, c.ny, static_cast<int>(c.z.size()), 1000, 1000, c.z.size());
    for_each_image_run(c.z, cells, range, m, [&](const ImageRun& r) { got.push_back(r); });
    EXPECT_EQ(got, c.runs);
  }
}

// The cells drawn are those whose values arrived, row after row: whole rows,
// then the cells of the next row up to the last value.
TEST(ImageCells, OnlyTheCellsWhoseValuesArrived) {
  // nx, ny and nz are the counts announced, xs, ys and zs the sizes that arrived; the smaller of
  // each pair governs. last_cells is 0 when the values end with a complete row. The huge grid has
  // 65536 * 65536 cells, more than a 32-bit int can hold.
  struct Case {
    const char* name;
    int nx, ny, nz;
    std::size_t xs, ys, zs;
    int cols, rows, whole_rows, last_cells;
  };
  const Case cases[] = {
      {"every value", 4, 3, 6, 4, 3, 6, 3, 2, 2, 0},
      {"a row and a half", 4, 3, 5, 4, 3, 5, 3, 2, 1, 2},
      {"less than a row", 4, 3, 2, 4, 3, 2, 3, 2, 0, 2},
      {"values beyond the grid", 4, 3, 9, 4, 3, 9, 3, 2, 2, 0},
      {"a count beyond its values", 4, 3, 9, 4, 3, 4, 3, 2, 1, 1},
      {"fewer values counted than sent", 4, 3, 1, 4, 3, 6, 3, 2, 0, 1},
      {"boundary counts beyond their arrays", 9, 9, 6, 4, 3, 6, 3, 2, 2, 0},
      {"a huge grid and one value", 65537, 65537, 1, 65537, 65537, 1, 65536, 65536, 0, 1},
      {"no values", 4, 3, 0, 4, 3, 0, 3, 2, 0, 0},
      {"a negative count", 4, 3, -1, 4, 3, 6, 3, 2, 0, 0},
      {"one boundary across", 1, 3, 6, 1, 3, 6, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageCells cells = image_cells(c.nx, c.ny, c.nz, c.xs, c.ys, c.zs);
    EXPECT_EQ(cells.cols, c.cols);
    EXPECT_EQ(cells.rows, c.rows);
    EXPECT_EQ(cells.whole_rows, c.whole_rows);
    EXPECT_EQ(cells.last_cells, c.last_cells);
    EXPECT_EQ(cells.values, static_cast<long>(c.whole_rows) * c.cols + c.last_cells);
  }
}

}  // namespace
}  // namespace vx
