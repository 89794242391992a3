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
  // A matrix shorter than the grid: the missing cells are drawn as missing.
  vx::ps_par.n_icolors = 10;
  mark();
  EXPECT_NE(image({0, 4.5f}, 0, 10).find("SImage\n1500\n0000\n"), std::string::npos);
}

}  // namespace
