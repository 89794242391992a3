// Terminal images and the refusals of colour maps, brushing and spinning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/bgrp.h"
#include "records/entries.h"
#include "regis/image.h"
#include "regis/regis.h"

namespace vx {
namespace {

using test::StderrCapture;

const std::string kEsc = "\033";

class ZimagzTest : public testing::Test {
 protected:
  void SetUp() override {
    vt125com.device_code = -240;
    bgrp(bg_x_offset) = 0.0f;
    bgrp(bg_x_scale) = 1.0f;
    bgrp(bg_y_offset) = 0.0f;
    bgrp(bg_y_scale) = 1.0f;
    bgrp(bg_colour) = 1.25f;
    bgrp(bg_line_type) = 1.0f;
    StderrCapture discard;
    zseekz(0, 0);  // the line type is known to the terminal from here on
  }

  static std::string rect(int x0, int y0, int x1, int y1, const std::string& shading) {
    auto pt = [](int x, int y) {
      std::string s(1, '[');
      s += std::to_string(x);
      s += ',';
      s += std::to_string(y);
      s += ']';
      return s;
    };
    return kEsc + "PpP" + pt(x0, y0) + shading + "F(V(B)" + pt(x0, y1) + pt(x1, y1) + pt(x1, y0) +
           "(E))W(S0)" + kEsc + "\\";
  }

  const std::vector<float> x_{0.0f, 10.0f, 20.0f, 30.0f, 40.0f};
  const std::vector<float> y_{5.0f, 15.0f, 25.0f};
};

TEST_F(ZimagzTest, RunsBecomeShadedRectanglesAndTheStateComesBack) {
  // Levels 2, 2, 2, 4 in the first row; the second row is all missing.
  const std::vector<float> z{1.5f, 1.0f, 1.9f, 3.0f, -9.0f, -9.0f, -9.0f, -9.0f};
  StderrCapture err;
  zimagz(x_, y_, z, 5, 3, 8, 0.0f, 5.0f, -9.0f);
  EXPECT_EQ(err.text(), rect(0, 5, 30, 15, "W(S'#')") + rect(30, 5, 40, 15, "W(S'/')") + kEsc +
                            "PpP[0,5]");
  EXPECT_EQ(bgrp(bg_colour), 1.25f);
}

TEST_F(ZimagzTest, ConstantImageUsesTheMiddleLevel) {
  const std::vector<float> z(4, 5.0f);
  StderrCapture err;
  zimagz(x_, y_, z, 3, 3, 4, 5.0f, 5.0f, -9.0f);  // level 3 everywhere
  EXPECT_EQ(err.text(), rect(0, 5, 20, 15, "W(S'-')") + rect(0, 15, 20, 25, "W(S'-')") + kEsc +
                            "PpP[0,5]");
}

TEST_F(ZimagzTest, CountsThatDoNotMatchTheArraysNeverReadPastThem) {
  const std::vector<float> z{0.0f, 0.0f, 0.0f};
  StderrCapture err;
  // Fewer values than cells: the values present are drawn.
  zimagz(x_, y_, z, 5, 3, 3, 0.0f, 5.0f, -9.0f);
  EXPECT_EQ(err.text(), rect(0, 5, 30, 15, "W(S1)") + kEsc + "PpP[0,5]");
  err.clear();
  // A value count beyond the array is cut to the array.
  zimagz(x_, y_, z, 5, 3, 1000, 0.0f, 5.0f, -9.0f);
  EXPECT_EQ(err.text(), rect(0, 5, 30, 15, "W(S1)") + kEsc + "PpP[0,5]");
  err.clear();
  // One boundary in a direction: no cells, the position still moves.
  zimagz(x_, y_, z, 1, 3, 3, 0.0f, 5.0f, -9.0f);
  EXPECT_EQ(err.text(), kEsc + "PpP[0,5]");
  err.clear();
  // No boundaries: nothing at all.
  zimagz(x_, y_, z, 0, 3, 3, 0.0f, 5.0f, -9.0f);
  zimagz(x_, y_, z, 5, -1, 3, 0.0f, 5.0f, -9.0f);
  EXPECT_EQ(err.text(), "");
  // More boundaries than were sent: the counts stop at the arrays, as for
  // the printers.
  zimagz(x_, y_, z, 6, 3, 3, 0.0f, 5.0f, -9.0f);
  zimagz(x_, y_, z, 5, 4, 3, 0.0f, 5.0f, -9.0f);
  EXPECT_EQ(err.text(), rect(0, 5, 30, 15, "W(S1)") + kEsc + "PpP[0,5]" + rect(0, 5, 30, 15, "W(S1)") + kEsc +
                            "PpP[0,5]");
  EXPECT_EQ(bgrp(bg_colour), 1.25f);
}

TEST_F(ZimagzTest, FillrectGoesBackThroughTheTransform) {
  bgrp(bg_x_offset) = 100.0f;
  bgrp(bg_x_scale) = 4.0f;
  bgrp(bg_y_offset) = -20.0f;
  bgrp(bg_y_scale) = 0.5f;
  bgrp(bg_colour) = 5.0f;
  StderrCapture err;
  fillrect(120, 30, 300, 200);
  EXPECT_EQ(err.text(), rect(120, 30, 300, 200, "W(S'+')"));
}

TEST(Refusals, StatusMessagesAndNoSelection) {
  BrushEntry brush;
  brush.sel_count = make_cell(4);
  SpinEntry spin;
  const std::vector<int> words{1, 2};
  StderrCapture err;
  zscolz(2, words, words, words, words);
  zbrshz(brush, 1);
  zspinz(spin, 1);
  EXPECT_EQ(*brush.sel_count, 0);
  EXPECT_EQ(err.text(),
            "This device driver cannot change its color map.\n"
            "You cannot brush with this device driver.\n"
            "This device driver does not support spinning.\n");
}

}  // namespace
}  // namespace vx
