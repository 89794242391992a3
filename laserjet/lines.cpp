// LaserJet moves, the dashed line walk, polylines and segments.
#include <algorithm>
#include <utility>
#include <cstdint>
#include <cstdlib>

#include "core/bgrp.h"
#include "core/counts.h"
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

// Dots the walk passes without reaching the bitmap still use up the pattern.
void skip_plots(long count) {
  if (count <= 0 || lj.colour == 0.0f || lj.line_type == 1) return;
  long length = 0;
  while (lj.dash[static_cast<std::size_t>(length)] != -1) ++length;
  lj.dash_pos = static_cast<int>((lj.dash_pos + count) % length);
}

long floor_div(long long a, long b) {
  const long long q = a / b;
  return static_cast<long>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

// One Bresenham walk along its major axis: n + 1 steps from (major0, minor0);
// a_major > a_minor unless the line has no extent.  Step i lies at
// major0 + s_major * i, minor0 + s_minor * k(i), where k(i), the number of
// minor steps taken before it, is floor((d0 + (i - 1) * a_minor) / a_major) + 1.
// Only the steps that can reach the bitmap are walked.
struct LineWalk {
  int major0, minor0;
  int s_major, s_minor;
  long a_major, a_minor;
  long n;
  bool x_major;
  bool inside;  // every step is known to reach the bitmap
};

// Solid ink on the steps from (major, minor) with error d on, count more
// steps after the first, all on the bitmap: the walk of walk_line with the
// dots set straight into the bitmap, its geometry held in locals.  A dot
// (x, y) lies in row y, column x; or, on a landscape page, in row rows - x,
// column y.
void walk_solid(const LineWalk& w, long major, long minor, long d, long count) {
  std::uint8_t* const bits = lj.bitmap.data();
  const long stride = lj.bytes_per_row;
  const long rows = lj.rows;
  const bool landscape = lj.landscape;
  if (landscape != w.x_major) {
    // The major axis runs along a row: the steps between two minor steps
    // are neighbouring columns of one row, set as one run of bits.
    auto set_run = [&](long row, long c0, long c1) {
      if (c0 > c1) std::swap(c0, c1);
      std::uint8_t* const r = bits + row * stride;
      const long first = c0 >> 3, last = c1 >> 3;
      const auto head = static_cast<std::uint8_t>(0xFFu >> (c0 & 7));
      const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - (c1 & 7)));
      if (first == last) {
        r[first] |= static_cast<std::uint8_t>(head & tail);
        return;
      }
      r[first] |= head;
      for (long b = first + 1; b < last; ++b) r[b] = 0xFF;
      r[last] |= tail;
    };
    for (long i = 0;;) {
      const long run_start = major;
      while (i < count && d < 0) {
        major += w.s_major;
        d += w.a_minor;
        ++i;
      }
      set_run(landscape ? rows - minor : minor, run_start, major);
      if (i == count) break;
      minor += w.s_minor;
      d -= w.a_major;
      major += w.s_major;
      d += w.a_minor;
      ++i;
    }
    return;
  }
  // The major axis crosses the rows: one dot a step.
  for (long i = 0;; ++i) {
    const long row = landscape ? rows - major : major;
    bits[row * stride + (minor >> 3)] |= static_cast<std::uint8_t>(0x80u >> (minor & 7));
    if (i == count) break;
    if (d >= 0) {
      minor += w.s_minor;
      d -= w.a_major;
    }
    major += w.s_major;
    d += w.a_minor;
  }
}

void walk_line(const LineWalk& w) {
  auto plot_at = [&w](long major, long minor) {
    if (w.x_major) {
      plot(static_cast<int>(major), static_cast<int>(minor));
    } else {
      plot(static_cast<int>(minor), static_cast<int>(major));
    }
  };
  if (w.a_major == 0) {
    plot_at(w.major0, w.minor0);
    return;
  }
  const long d0 = w.a_minor - (w.a_major >> 1);
  auto k = [&](long i) { return floor_div(d0 + static_cast<long long>(i - 1) * w.a_minor, w.a_major) + 1; };

  // The steps whose major coordinate lies on the bitmap's extent.
  const long major_hi = (w.x_major ? lj_x_end() : lj_y_end()) - 1L;
  const long minor_hi = (w.x_major ? lj_y_end() : lj_x_end()) - 1L;
  long first = w.s_major > 0 ? -static_cast<long>(w.major0) : w.major0 - major_hi;
  long last = w.s_major > 0 ? major_hi - w.major0 : w.major0;
  first = std::max(first, 0L);
  last = std::min(last, w.n);
  // Within them, the steps whose minor coordinate does too (k grows with i).
  const long k_lo = w.s_minor > 0 ? -static_cast<long>(w.minor0) : w.minor0 - minor_hi;
  const long k_hi = w.s_minor > 0 ? minor_hi - w.minor0 : w.minor0;
  if (w.inside) {
    first = 0;
    last = w.n;
  } else if (first <= last) {
    long lo = first, hi = last + 1;  // first step with k >= k_lo
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      if (k(mid) >= k_lo) hi = mid; else lo = mid + 1;
    }
    first = lo;
    lo = first - 1;
    hi = last;  // last step with k <= k_hi
    while (lo < hi) {
      const long mid = hi - (hi - lo) / 2;
      if (k(mid) <= k_hi) lo = mid; else hi = mid - 1;
    }
    last = lo;
  }
  if (first > last) {
    skip_plots(w.n + 1);
    return;
  }
  skip_plots(first);
  long major = w.major0 + static_cast<long>(w.s_major) * first;
  long minor = w.minor0 + static_cast<long>(w.s_minor) * k(first);
  long d = d0 + first * w.a_minor - k(first) * w.a_major;
  if (lj.colour != 0.0f && lj.line_type == 1 && !lj.bitmap.empty()) {
    walk_solid(w, major, minor, d, last - first);
    return;
  }
  for (long i = first;; ++i) {
    plot_at(major, minor);
    if (i == last) break;
    if (d >= 0) {
      minor += w.s_minor;
      d -= w.a_major;
    }
    major += w.s_major;
    d += w.a_minor;
  }
  skip_plots(w.n - last);
}

}  // namespace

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
  // The usual case: both ends, and so every dot, on the bitmap.
  const int x_end = lj_x_end(), y_end = lj_y_end();
  const bool inside =
      x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < x_end && x1 < x_end && y0 < y_end && y1 < y_end;
  if (ax > ay) {
    walk_line({x0, y0, sx, sy, ax, ay, std::labs(static_cast<long>(x1) - x0), true, inside});
  } else {
    walk_line({y0, x0, sy, sx, ay, ax, std::labs(static_cast<long>(y1) - y0), false, inside});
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

void hplj_zlinez(float x, float y) {
  const Dot p = lj_to_dots(x, y);
  lj_draw_line(lj.cur_x, lj.cur_y, p.x, p.y);
  lj.cur_x = p.x;
  lj.cur_y = p.y;
}

}  // namespace vx
