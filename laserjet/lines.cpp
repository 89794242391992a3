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

// Moves the dash pattern on by n dots, as n calls of plot would.
void advance_dash(long n) {
  if (lj.colour == 0.0f || lj.line_type == 1 || n <= 0) return;
  long length = 0;
  while (lj.dash[static_cast<std::size_t>(length)] != -1) ++length;
  lj.dash_pos = static_cast<int>((lj.dash_pos + n) % length);
}

long floor_div(__int128 a, long b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<long>(q);
}

// The dot walk of a line along its major axis a, from a0 to a1 in steps of
// sa, with the minor coordinate b following Bresenham's error term (da and
// db are twice the major and minor extents, db <= da).  Steps whose major
// coordinate lies off every page set no dot: they are not walked one by one
// but jumped over, with the error term and the dash pattern where the walk
// would have left them, so a line from far off the page costs no more than
// the page is wide.
void walk_line(int a0, int b0, int a1, int sa, int sb, long da, long db, bool swapped) {
  const long steps = std::labs(static_cast<long>(a1) - a0);
  const long bound = lj.bitmap.empty() ? -1 : std::max<long>(8L * lj.bytes_per_row, lj.rows);
  long first = 0, last = steps;
  if (sa > 0) {
    first = std::max<long>(first, -static_cast<long>(a0));
    last = std::min<long>(last, bound - a0);
  } else {
    first = std::max<long>(first, static_cast<long>(a0) - bound);
    last = std::min<long>(last, a0);
  }
  if (first > last) {
    advance_dash(steps + 1);
    return;
  }
  advance_dash(first);
  long d = db - (da >> 1);
  // After k steps the minor coordinate has moved floor((d + (k-1) db) / da) + 1 times.
  const long moved = first == 0 ? 0 : floor_div(static_cast<__int128>(d) + static_cast<__int128>(first - 1) * db, da) + 1;
  d = static_cast<long>(static_cast<__int128>(d) + static_cast<__int128>(first) * db - static_cast<__int128>(moved) * da);
  long a = a0 + first * sa;
  long b = b0 + moved * sb;
  for (long k = first;; ++k) {
    const int pa = static_cast<int>(a), pb = static_cast<int>(b);
    if (swapped) {
      plot(pb, pa);
    } else {
      plot(pa, pb);
    }
    if (k == last) break;
    if (d >= 0) {
      b += sb;
      d -= da;
    }
    a += sa;
    d += db;
  }
  advance_dash(steps - last);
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
  if (ax > ay) {
    walk_line(x0, y0, x1, sx, sy, ax, ay, false);
  } else {
    walk_line(y0, x0, y1, sy, sx, ay, ax, true);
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
