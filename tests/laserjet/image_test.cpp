// Images as PCL rectangle fills, read back from the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "laserjet/image_rects.h"
#include "lj_fixture.h"

namespace {

using vxtest::LaserJetPage;

// A rectangle fill of a row, as read back.
struct Fill {
  // Positions and widths are in units of 1/300 inch, so one dot of the 75 dpi page counts four.
  int x, width, shading, pattern;
  friend bool operator==(const Fill&, const Fill&) = default;
};

// Found by gtest through argument lookup, so a failed comparison prints readable fills instead of
// raw bytes.
std::ostream& operator<<(std::ostream& o, const Fill& f) {
  return o << "{x " << f.x << " w " << f.width << " " << f.shading << "% type " << f.pattern << "}";
}

// Opens a 75 dpi portrait page for each test. Tests draw cells with row() or directly, then read
// them back once through fills() or finish(), which ends the job.
class Image : public LaserJetPage {
 protected:
  // The base must run first: it resets the printer settings and names the output file that start()
  // opens.
  void SetUp() override {
    LaserJetPage::SetUp();
    start(75, false);
  }
  // One row of cells 10 dots wide from x = 100, between dots y = 200 and 190
  // (device y rising, so the rectangles have a positive height).
  void row(const std::vector<float>& z, float lo, float hi, float missing = -1e30f) {
    // n cells need n + 1 boundaries, hence the <= in the loop.
    std::vector<float> x;
    for (std::size_t i = 0; i <= z.size(); ++i) x.push_back(100.0f + 10.0f * static_cast<float>(i));
    const float y[] = {dev_y(190), dev_y(200)};
    vx::hplj_zimagz(x, y, z, static_cast<int>(x.size()), 2, static_cast<int>(z.size()), lo, hi, missing);
  }
  std::vector<Fill> fills() {
    const vxhost::PclPage page = finish();
    std::vector<Fill> out;
    for (const vxhost::PclRect& r : page.rects) {
      // Row 190 is 190 * 4 = 760 units plus the top margin of 60, so 820; ten dots of height give
      // 40. Cells drawn elsewhere fail here.
      EXPECT_EQ(r.y, 190 * 4 + 60);
      EXPECT_EQ(r.height, 40);
      out.push_back({r.x, r.width, r.shading, r.pattern});
    }
    return out;
  }
};

TEST(LaserJetShading, LevelsMapOntoTheShadingTable) {
  // The table has nine entries and then repeats: level 9 gives 0 again, 10 gives 1 and 11 gives 3.
  const int expected[] = {0, 1, 3, 11, 21, 36, 56, 81, 100, 0, 1, 3};
  for (int level = 0; level < 12; ++level) EXPECT_EQ(vx::lj_level_shading(level), expected[level]) << level;
  EXPECT_EQ(vx::lj_level_shading(-2), 3);
  EXPECT_EQ(vx::lj_level_shading(-999), 0);
  // In PCL, fill type 0 is solid black and type 2 a shading by percentage.
  EXPECT_EQ(vx::lj_shading_pattern(100), 0);
  EXPECT_EQ(vx::lj_shading_pattern(56), 2);
}

TEST_F(Image, ValuesBecomeLevelsAndEqualNeighboursMerge) {
  // Range 0..10: levels 1, 1, 2, 3, 6.
  row({0, 1.9f, 2, 5, 10}, 0, 10);
  // The levels fit 1 + 5 * (z - lo) / (hi - lo) with the fraction dropped: 1.9 gives 1.95, so
  // level 1. It joins the cell of value 0 into one fill 80 wide.
  EXPECT_EQ(fills(), (std::vector<Fill>{{400, 80, 1, 2}, {480, 40, 3, 2}, {520, 40, 11, 2}, {560, 40, 56, 2}}));
}

TEST_F(Image, ThreeCellsOfLevelsTwoTwoFour) {
  row({2, 2, 6}, 0, 10);
  EXPECT_EQ(fills(), (std::vector<Fill>{{400, 80, 3, 2}, {480, 40, 21, 2}}));
}

TEST_F(Image, MissingValueSplitsAndStaysBlank) {
  row({5, -1, 5}, 0, 10, -1);
  // Both outer cells are level 3, yet the gap from 440 to 480 keeps them apart.
  EXPECT_EQ(fills(), (std::vector<Fill>{{400, 40, 11, 2}, {480, 40, 11, 2}}));
}

TEST_F(Image, EmptyRangeIsWidenedAndOutOfRangeLevelsWrap) {
  row({4, 4.4f}, 4, 4);  // range 3.5..4.5: levels 3 and 5
  // Drawn over the same columns of the same page, so its fills follow those of the first row.
  // Level 9 has shading 0, which is why no fill starts at 440.
  row({14, 16, 18, 20}, 0, 10);  // levels 8 (black), 9 (nothing), 10 (1 %), 11
  EXPECT_EQ(fills(), (std::vector<Fill>{{400, 40, 11, 2},
                                        {440, 40, 36, 2},
                                        {400, 40, 100, 0},
                                        {480, 40, 1, 2},
                                        {520, 40, 3, 2}}));
}

TEST_F(Image, RowsAreNeverMergedAndTheColourComesBack) {
  vx::bgrp(vx::bg_colour) = 7;
  // One column and two rows of equal value: cells that would merge if they lay side by side.
  const float x[] = {100, 110};
  const float y[] = {dev_y(180), dev_y(190), dev_y(200)};
  const float z[] = {5, 5};
  vx::hplj_zimagz(x, y, z, 2, 3, 2, 0, 10, -1);
  EXPECT_EQ(vx::bgrp(vx::bg_colour), 7.0f);
  EXPECT_EQ(vx::lj.cur_x, vx::lj_to_dots(0, 0).x);
  const vxhost::PclPage page = finish();
  ASSERT_EQ(page.rects.size(), 2u);
  EXPECT_EQ(page.rects[0].y, 180 * 4 + 60);
  EXPECT_EQ(page.rects[1].y, 190 * 4 + 60);
  // The fills reach the page: 11 % of the cell's dots are black.
  int ink = 0;
  // Rectangle positions leave out the left margin, while page.at() counts it. The two cells cover
  // 40 * 80 = 3200 units, so about 352 are expected, give or take 64.
  for (int y = 180 * 4 + 60; y < 200 * 4 + 60; ++y)
    for (int x = 400; x < 440; ++x) ink += page.at(x + page.left, y);
  EXPECT_NEAR(ink, 0.11 * 40 * 80, 0.02 * 40 * 80);
}

TEST_F(Image, EveryFillGoesOutFromItsTopLeftCornerWithPositiveSizes) {
  struct Case {
    const char* what;
    float y0, y1;  // dot rows of the cell's boundaries
    float x0, x1;  // dot columns
    int x, y, width, height;  // the fill read back, PCL units
  };
  // Read before the loop resets the state; the page is already open from SetUp().
  const int right = vx::lj.page_width * 4, bottom = vx::lj.page_height * 4 + 60;
  const Case cases[] = {
      {"rising rows", 200, 190, 100, 110, 400, 190 * 4 + 60, 40, 40},
      {"falling rows", 190, 200, 100, 110, 400, 190 * 4 + 60, 40, 40},
      {"boundaries right to left", 190, 200, 110, 100, 400, 190 * 4 + 60, 40, 40},
      {"far off the page", -1e6f, 1e6f, -1e6f, 1e6f, 0, 60, right, bottom - 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxtest::reset_laserjet();
    // Fills of earlier cases would otherwise be read back too and break the count of one.
    std::filesystem::remove(path());  // the file is appended to
    start(75, false);
    const float x[] = {c.x0, c.x1};
    const float y[] = {dev_y(static_cast<int>(c.y0)), dev_y(static_cast<int>(c.y1))};
    const float z[] = {10};
    vx::hplj_zimagz(x, y, z, 2, 2, 1, 0, 10, -1);
    const vxhost::PclPage page = finish();
    ASSERT_EQ(page.rects.size(), 1u);
    EXPECT_EQ(page.rects[0].x, c.x);
    EXPECT_EQ(page.rects[0].y, c.y);
    EXPECT_EQ(page.rects[0].width, c.width);
    EXPECT_EQ(page.rects[0].height, c.height);
  }
}

TEST_F(Image, ACellOffThePageOrWithoutAreaSendsNothing) {
  const float z[] = {10};
  const float beside[] = {-500, -400}, rows[] = {dev_y(200), dev_y(190)};
  vx::hplj_zimagz(beside, rows, z, 2, 2, 1, 0, 10, -1);
  // Both boundaries coincide, so the cell has no width although it lies on the page.
  const float flat[] = {100, 100};
  vx::hplj_zimagz(flat, rows, z, 2, 2, 1, 0, 10, -1);
  EXPECT_TRUE(finish().rects.empty());
}

TEST_F(Image, PendingRectangleGrowsUntilTheLevelChanges) {
  vx::lj_rect_begin_row();
  // On a page 794 dots high, device y 604 and 594 are dot rows 190 and 200, the place fills()
  // checks for.
  vx::lj_rect_add(100, 604, 110, 594, 2);
  vx::lj_rect_add(110, 604, 120, 594, 2);
  vx::lj_rect_add(120, 604, 130, 594, 4);
  vx::lj_rect_add(130, 604, 140, 594, -999);
  vx::lj_rect_flush();
  // A stage outside the known ones must give the message and add no fill, so the count below stays
  // at two: columns 100 to 120 and 120 to 130.
  vx::lj.rect_stage = 5;
  testing::internal::CaptureStderr();
  vx::lj_rect_add(0, 0, 1, 1, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unexpected value (5) for rect_stage in hplj\n\n");
  vx::lj.rect_stage = 0;
  EXPECT_EQ(fills().size(), 2u);
}

TEST_F(Image, AfterTheFileIsClosedNothingIsWritten) {
  vx::hplj_zwrapz();
  // Taken after the wrap-up, so it already holds the closing reset and any later byte shows up as
  // a difference.
  const std::string before = vxtest::read_file(path());
  row({5}, 0, 10);
  EXPECT_EQ(vxtest::read_file(path()), before);
}

}  // namespace
