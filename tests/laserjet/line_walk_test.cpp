// The LaserJet line walk jumps over the part of a line that lies off the
// page.  It must leave exactly the dots, and the dash pattern, of a walk that
// visits every step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "laserjet/device.h"
#include "laserjet/page.h"
#include "laserjet/raster.h"

namespace {

using vx::lj;

// Every step walked, dot by dot.
void reference_plot(int x, int y) {
  if (lj.colour == 0.0f) {
    vx::lj_clear_dot(x, y);
    return;
  }
  if (lj.line_type == 1) {
    vx::lj_set_dot(x, y);
    return;
  }
  if (lj.dash[static_cast<std::size_t>(lj.dash_pos)] == 1) vx::lj_set_dot(x, y);
  ++lj.dash_pos;
  if (lj.dash[static_cast<std::size_t>(lj.dash_pos)] == -1) lj.dash_pos = 0;
}

void reference_line(int x0, int y0, int x1, int y1) {
  const long ax = 2L * std::labs(static_cast<long>(x1) - x0);
  const long ay = 2L * std::labs(static_cast<long>(y1) - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  if (ax > ay) {
    for (long d = ay - (ax >> 1);; d += ay, x += sx) {
      reference_plot(x, y);
      if (x == x1) break;
      if (d >= 0) {
        y += sy;
        d -= ax;
      }
    }
  } else {
    for (long d = ax - (ay >> 1);; d += ax, y += sy) {
      reference_plot(x, y);
      if (y == y1) break;
      if (d >= 0) {
        x += sx;
        d -= ay;
      }
    }
  }
}

void small_page(bool landscape, int line_type, float colour) {
  vx::laserjet_device().reset();
  lj.rows = 40;
  lj.bytes_per_row = 6;
  lj.landscape = landscape;
  lj.bitmap.assign(static_cast<std::size_t>((lj.rows + 1) * lj.bytes_per_row), colour == 0.0f ? 0xff : 0);
  vx::lj_set_line_type(line_type);
  lj.colour = colour;
}

int dash_length() {
  int n = 0;
  while (lj.dash[static_cast<std::size_t>(n)] != -1) ++n;
  return n;
}

TEST(LaserJetLineWalk, SameDotsAndDashesAsAWalkOfEveryStep) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> near(-150, 200);
  for (int round = 0; round < 3000; ++round) {
    const bool landscape = round % 2 == 1;
    const int line_type = round % 9;
    const float colour = round % 13 == 0 ? 0.0f : 1.0f;
    const int x0 = near(rng), y0 = near(rng), x1 = near(rng), y1 = near(rng);
    small_page(landscape, line_type, colour);
    lj.dash_pos = round % dash_length();
    reference_line(x0, y0, x1, y1);
    reference_line(x1, y1, x0, y0);
    const auto expected = lj.bitmap;
    const int expected_dash = lj.dash_pos;
    small_page(landscape, line_type, colour);
    lj.dash_pos = round % dash_length();
    vx::lj_draw_line(x0, y0, x1, y1);
    vx::lj_draw_line(x1, y1, x0, y0);
    ASSERT_EQ(lj.bitmap, expected) << x0 << "," << y0 << " " << x1 << "," << y1 << " round " << round;
    ASSERT_EQ(lj.dash_pos, expected_dash) << "round " << round;
  }
  vx::laserjet_device().reset();
}

// A line from the far end of the int range crosses the page in as many steps
// as the page is wide.
TEST(LaserJetLineWalk, FarEndpointsDrawTheCrossingOnly) {
  small_page(false, 1, 1.0f);
  vx::lj_draw_line(-2147483647, 20, 2147483647, 20);
  vx::lj_draw_line(10, -2147483647, 10, 2147483647);
  for (int x = 0; x < 48; ++x) EXPECT_TRUE(vx::lj_dot(x, 20)) << x;
  for (int y = 0; y <= 40; ++y) EXPECT_TRUE(vx::lj_dot(10, y)) << y;
  vx::laserjet_device().reset();
}

}  // namespace
