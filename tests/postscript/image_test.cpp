// Images as hexadecimal colour indices for SImage.
#include <cmath>
#include <string>
#include <vector>

#include "postscript/ps_fixture.h"

namespace {

using vxtest::PsTest;

class PsImage : public PsTest {
 protected:
  void SetUp() override {
    PsTest::SetUp();
    vx::ps_par.n_icolors = 10;
    ASSERT_EQ(frame(), 1);
    vx::ps_begin_page();
    mark();
  }
  std::string image(std::vector<float> z, float zlo, float zhi) {
    const std::vector<float> x = {0, 10, 20, 30}, y = {0, 10, 20};
    vx::ps_zimagz(x, y, z, 4, 3, static_cast<int>(z.size()), zlo, zhi, kNa);
    return since_mark();
  }
  static constexpr float kNa = -999;
  const std::vector<float> cells = {0, 4.5f, 10, kNa, 9.99f, 2};
};

TEST_F(PsImage, RowsOfOneDigitSamplesWithFillerAtLevel3) {
  EXPECT_EQ(image(cells, 0, 10),
            "gsave\n0 0 translate\n30 20 scale\n3 2 4\n%%BeginData: 3 Hex Lines\nSImage\n"
            "15a0\n0a30\n%%EndData\ngrestore % end image\n");
}

TEST_F(PsImage, BelowLevel3TheDataIsCountedInBytes) {
  vx::ps_par.dsc_level = 210;
  EXPECT_EQ(image(cells, 0, 10),
            "gsave\n0 0 translate\n30 20 scale\n3 2 4\n%%BeginBinary: 17\nSImage\n"
            "15a0\n0a30\n%%EndBinary\ngrestore % end image\n");
}

TEST_F(PsImage, SixteenColoursOrMoreTakeTwoDigits) {
  vx::ps_par.n_icolors = 20;
  vx::ps_par.dsc_level = 200;
  EXPECT_EQ(image(cells, 0, 10),
            "gsave\n0 0 translate\n30 20 scale\n3 2 8\n%%BeginBinary: 21\nSImage\n"
            "010a14\n001405\n%%EndBinary\ngrestore % end image\n");
}

TEST_F(PsImage, RangeIsOrderedAndWidenedInPlace) {
  const std::vector<float> x = {0, 10}, y = {0, 10}, z = {5};
  float lo = 5, hi = 5;
  vx::ps_zimagz(x, y, z, 2, 2, 1, lo, hi, kNa);
  EXPECT_EQ(lo, 4.5f);
  EXPECT_EQ(hi, 5.5f);
  EXPECT_NE(since_mark().find("SImage\n60\n"), std::string::npos);  // 1 + 0.5 * 10 = 6
  lo = 10;
  hi = 0;
  mark();
  EXPECT_EQ(image(cells, lo, hi).find("15a0\n0a30\n") != std::string::npos, true);
}

TEST_F(PsImage, OutOfRangeValuesAndNoColours) {
  // Far below the range: a negative index, written by its low bits.
  EXPECT_NE(image({-100, NAN, 1e30f, 0, 0, 0}, 0, 10).find("\nd0a0\n"), std::string::npos);
  vx::ps_par.n_icolors = 0;
  mark();
  EXPECT_NE(image(cells, 0, 10).find("SImage\n0000\n0000\n"), std::string::npos);
}

// A matrix shorter than the grid: only the cells whose values arrived are
// written, the whole rows as one image and the rest of the last row as one
// of its own in its place in the grid; without values nothing is written.
TEST_F(PsImage, OnlyTheCellsWhoseValuesArrivedAreWritten) {
  EXPECT_EQ(image({0, 4.5f, 10, kNa}, 0, 10),
            "gsave\n0 0 translate\n30 10 scale\n3 1 4\n%%BeginData: 2 Hex Lines\nSImage\n"
            "15a0\n%%EndData\ngrestore % end image\n"
            "gsave\n0 10 translate\n10 10 scale\n1 1 4\n%%BeginData: 2 Hex Lines\nSImage\n"
            "00\n%%EndData\ngrestore % end image\n");
  mark();
  EXPECT_EQ(image({0, 4.5f}, 0, 10),
            "gsave\n0 0 translate\n20 10 scale\n2 1 4\n%%BeginData: 2 Hex Lines\nSImage\n"
            "15\n%%EndData\ngrestore % end image\n");
  mark();
  EXPECT_EQ(image({}, 0, 10), "");
  // The values counted are the values present, even when more are sent.
  mark();
  const std::vector<float> x = {0, 10, 20, 30}, y = {0, 10, 20};
  float lo = 0, hi = 10;
  vx::ps_zimagz(x, y, cells, 4, 3, 1, lo, hi, kNa);
  EXPECT_EQ(since_mark(), "gsave\n0 0 translate\n10 10 scale\n1 1 4\n%%BeginData: 2 Hex Lines\nSImage\n"
                          "10\n%%EndData\ngrestore % end image\n");
}

// A huge grid with one value writes one cell, in the place of the first
// cell of the grid.
TEST_F(PsImage, AHugeGridWithOneValueWritesOneCell) {
  std::vector<float> x(65537), y(65537);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = y[i] = static_cast<float>(i);
  float lo = 0, hi = 10;
  vx::ps_zimagz(x, y, std::vector<float>{5}, 65537, 65537, 1, lo, hi, kNa);
  EXPECT_EQ(since_mark(), "gsave\n0 0 translate\n1 1 scale\n1 1 4\n%%BeginData: 2 Hex Lines\nSImage\n"
                          "60\n%%EndData\ngrestore % end image\n");
}

}  // namespace
