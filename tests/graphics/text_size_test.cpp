// Character advance and character-size elements, computed in-process.
#include <gtest/gtest.h>

#include "core/bgrp.h"
#include "graphics/graphics.h"
#include "graphics/terminal_block.h"

namespace vx {
namespace {

struct Advance {
  float dx, dy, size, cx, cy;
  int rot;
};

Advance advance(float string_angle, float char_angle) {
  vxtest::initialise_default_block();
  bgrp(bg_string_angle) = string_angle;
  bgrp(bg_char_angle) = char_angle;
  Advance a{};
  zcposz(a.dx, a.dy, a.size, a.cx, a.cy, a.rot);
  return a;
}

TEST(Zcposz, HorizontalStringAdvancesOneCellWidth) {
  const Advance a = advance(0, 0);
  EXPECT_EQ(a.rot, 0);
  EXPECT_FLOAT_EQ(a.size, 0.09f);
  EXPECT_FLOAT_EQ(a.cx, 1 / 7.06f);
  EXPECT_EQ(a.cy, 0.0f);
  EXPECT_FLOAT_EQ(a.dx, 0.09f / 7.06f);
  EXPECT_EQ(a.dy, 0.0f);
}

TEST(Zcposz, TurnedCellsAdvanceByTheirCrossingLength) {
  // Vertical string of vertical characters: still the cell width, along y.
  Advance a = advance(90, 90);
  EXPECT_EQ(a.rot, 0);
  EXPECT_FLOAT_EQ(a.size, 0.09f);
  EXPECT_NEAR(a.cx, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(a.cy, 1 / 3.01f);
  EXPECT_FLOAT_EQ(a.dy, 0.09f / 3.01f);
  // Vertical string of upright characters: the cell height.
  a = advance(90, 0);
  EXPECT_EQ(a.rot, 1);
  EXPECT_FLOAT_EQ(a.size, 0.15f);
  // At 30 degrees the direction line leaves through the cell's sides.
  a = advance(30, 0);
  EXPECT_EQ(a.rot, 1);
  EXPECT_NEAR(a.size, 0.09f / 0.8660254f, 2e-6f);
  // Below 0.01 radian of difference the cell counts as unturned.
  a = advance(0.5f, 0);
  EXPECT_EQ(a.rot, 0);
  EXPECT_FLOAT_EQ(a.size, 0.09f);
}

TEST(Zcsizz, TurnedCellExtents) {
  vxtest::initialise_default_block();
  bgrp(bg_char_angle) = 90.0f;
  zcsizz();
  EXPECT_NEAR(bgrp(bg_char_box_x), 0.15f / 7.06f, 1e-6f);
  EXPECT_NEAR(bgrp(bg_char_box_y), 0.09f / 3.01f, 1e-6f);
  EXPECT_NEAR(bgrp(bg_char_max_x), 0.15f / 7.06f, 1e-7f);
  // The smaller side of a figure of half the height.
  bgrp(bg_fig_y1) = 0.5f;
  zcsizz();
  EXPECT_NEAR(bgrp(bg_char_fraction), 0.15f / 2.195f, 1e-6f);
}

}  // namespace
}  // namespace vx
