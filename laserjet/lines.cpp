// LaserJet moves, the dashed line walk, polylines and segments.
#include <algorithm>
#include <cstdlib>

#include "core/bgrp.h"
#include "graphics/graphics.h"
#include "laserjet/laserjet.h"
#include "laserjet/raster.h"

namespace vx {

namespace {

struct DashBits {
  int count;
  unsigned value;
};

// Read from the most significant of count bits, one bit per dot.
constexpr DashBits kDashes[] = {
    {1, 0x0}, {1, 0x1}, {4, 0x1}, {11, 0xf1}, {11, 0xff}, {11, 0x2f5}, {11, 0x2ff}, {9, 0x15}, {8, 0xf},
};

void plot(int x, int y) {
  if (lj.colour == 0.0f) {
    lj_clear_dot(x, y);
    return;
  }
  if (lj.line_type == 1) {
    lj_set_dot(x, y);
    return;
  }
  if (lj.dash[static_cast<std::size_t>(lj.dash_pos)] == 1) lj_set_dot(x, y);
  ++lj.dash_pos;
  if (lj.dash[static_cast<std::size_t>(lj.dash_pos)] == -1) lj.dash_pos = 0;
}

// Clip one segment and draw what is left; pen_at_start says that the pen
// already stands at the segment's start.  True when something was drawn.
bool clip_and_draw(float ax, float ay, float bx, float by, bool pen_at_start) {
  const float xs[2] = {ax, bx}, ys[2] = {ay, by};
  const float xlim[2] = {bgrp(bg_clip_xmin), bgrp(bg_clip_xmax)};
  const float ylim[2] = {bgrp(bg_clip_ymin), bgrp(bg_clip_ymax)};
  float xo[2], yo[2];
  int ncl = 0;
  lclipz(std::span<const float, 2>(xs), std::span<const float, 2>(ys), std::span<const float, 2>(xlim),
         std::span<const float, 2>(ylim), std::span<float, 2>(xo), std::span<float, 2>(yo), ncl);
  if (ncl < 0) return false;
  if (ncl > 0 || !pen_at_start) hplj_zseekz(xo[0], yo[0]);
  hplj_zlinez(xo[1], yo[1]);
  return true;
}

}  // namespace

float lj_device_x(float x) {
  return static_cast<float>(static_cast<double>(x) * bgrp(bg_x_scale) + bgrp(bg_x_offset));
}

float lj_device_y(float y) {
  return static_cast<float>(static_cast<double>(y) * bgrp(bg_y_scale) + bgrp(bg_y_offset));
}

int lj_map_line_type(int lt) {
  if (static_cast<unsigned>(lt) >= 9u) {
    lt = static_cast<int>((static_cast<unsigned>(lt) - 1u) & 7u) + 1;
  }
  return lt;
}

void lj_set_line_type(int lt) {
  lj.line_type = lj_map_line_type(lt);
  const DashBits& bits = kDashes[lj.line_type];
  for (int i = 0; i < bits.count; ++i) {
    lj.dash[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((bits.value >> (bits.count - 1 - i)) & 1u);
  }
  lj.dash[static_cast<std::size_t>(bits.count)] = -1;
  lj.dash_pos = 0;
}

void lj_draw_line(int x0, int y0, int x1, int y1) {
  const long ax = 2L * std::labs(static_cast<long>(x1) - x0);
  const long ay = 2L * std::labs(static_cast<long>(y1) - y0);
  const int sx = x1 >= x0 ? 1 : -1;
  const int sy = y1 >= y0 ? 1 : -1;
  int x = x0, y = y0;
  if (ax > ay) {
    long d = ay - (ax >> 1);
    for (;;) {
      plot(x, y);
      if (x == x1) break;
      if (d >= 0) {
        y += sy;
        d -= ax;
      }
      x += sx;
      d += ay;
    }
  } else {
    long d = ax - (ay >> 1);
    for (;;) {
      plot(x, y);
      if (y == y1) break;
      if (d >= 0) {
        x += sx;
        d -= ay;
      }
      y += sy;
      d += ax;
    }
  }
}

void hplj_zseekz(float x, float y) {
  const Dot p = lj_to_dots(x, y);
  lj.nothing_drawn = 0;
  if (bgrp(bg_line_type) != lj.last_line_type) {
    lj.last_line_type = bgrp(bg_line_type);
    lj_set_line_type(lj_trunc(bgrp(bg_line_type)));
  }
  if (bgrp(bg_colour) != lj.colour) lj.colour = bgrp(bg_colour);
  lj.cur_x = p.x;
  lj.cur_y = p.y;
}

void ljseek(float x, float y) { hplj_zseekz(x, y); }

void hplj_zlinez(float x, float y) {
  const Dot p = lj_to_dots(x, y);
  lj_draw_line(lj.cur_x, lj.cur_y, p.x, p.y);
  lj.cur_x = p.x;
  lj.cur_y = p.y;
}

void hplj_zlinsz(std::span<const float> x, std::span<const float> y, int n) {
  n = std::min({n, static_cast<int>(x.size()), static_cast<int>(y.size())});
  if (n < 2) return;
  float bx = lj_device_x(x[0]), by = lj_device_y(y[0]);
  bool drawn = false;  // an inside segment continues from the previous one's end
  for (int k = 1; k < n; ++k) {
    const float ax = bx, ay = by;
    bx = lj_device_x(x[static_cast<std::size_t>(k)]);
    by = lj_device_y(y[static_cast<std::size_t>(k)]);
    drawn = clip_and_draw(ax, ay, bx, by, drawn);
  }
}

void ljlins(std::span<const float> x, std::span<const float> y, int n) { hplj_zlinsz(x, y, n); }

void hplj_zsegsz(std::span<const float> x0, std::span<const float> y0, std::span<const float> x1,
                 std::span<const float> y1, int n) {
  n = std::min({n, static_cast<int>(x0.size()), static_cast<int>(y0.size()), static_cast<int>(x1.size()),
                static_cast<int>(y1.size())});
  for (int k = 0; k < n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    clip_and_draw(lj_device_x(x0[i]), lj_device_y(y0[i]), lj_device_x(x1[i]), lj_device_y(y1[i]), false);
  }
}

}  // namespace vx
