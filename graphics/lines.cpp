// Polylines and disconnected segments in user coordinates: each segment is
// transformed to device units, clipped against the clip rectangle and drawn
// as a move and a vector.  linesz and polyz are the outline and fill
// routines of the terminal's plotting symbols.
#include <algorithm>
#include <array>

#include "core/bgrp.h"
#include "graphics/clip_box.h"
#include "graphics/graphics.h"
#include "graphics/units.h"
#include "regis/regis.h"

namespace vx {

namespace {

struct DevicePoint {
  float x, y;
};

// The block's transform to device units, read once for a run of points.
struct DeviceMap {
  float xs = bgrp(bg_x_scale), xo = bgrp(bg_x_offset), ys = bgrp(bg_y_scale), yo = bgrp(bg_y_offset);
  DevicePoint operator()(float x, float y) const { return {x * xs + xo, y * ys + yo}; }
};

DevicePoint to_device(float x, float y) { return DeviceMap{}(x, y); }

// One segment through the clipper, against the clip rectangle of the block.
struct Clipped {
  std::array<float, 2> x, y;
  int ncl;
};

Clipped clip_segment(DevicePoint a, DevicePoint b) {
  const std::array<float, 2> xin{a.x, b.x}, yin{a.y, b.y};
  const std::array<float, 2> xlim{bgrp(bg_clip_xmin), bgrp(bg_clip_xmax)};
  const std::array<float, 2> ylim{bgrp(bg_clip_ymin), bgrp(bg_clip_ymax)};
  Clipped c{};
  lclipz(xin, yin, xlim, ylim, c.x, c.y, c.ncl);
  return c;
}

void move_and_draw(const Clipped& c) {
  zseekz(rnd(c.x[0]), rnd(c.y[0]));
  zlinez(rnd(c.x[1]), rnd(c.y[1]));
}

// n, or fewer when the caller's arrays hold fewer points.
int usable(int n, std::size_t a, std::size_t b) {
  const std::size_t held = std::min(a, b);
  return n > 0 && static_cast<std::size_t>(n) > held ? static_cast<int>(held) : n;
}

}  // namespace

void zlinsz(std::span<const float> x, std::span<const float> y, int n) {
  n = usable(n, x.size(), y.size());
  if (n < 2) {
    zflshz();
    zerrpz("zlinsz", "Needs at least 2 points");
    return;
  }
  // Nothing in the loop changes the block's transform or clip rectangle.
  const DeviceMap device;
  DevicePoint b = device(x[0], y[0]);
  // Segments whose ends are both well inside pass the clipper unchanged, so
  // they skip it; each end is tested once.
  const std::array<float, 2> xlim{bgrp(bg_clip_xmin), bgrp(bg_clip_xmax)};
  const std::array<float, 2> ylim{bgrp(bg_clip_ymin), bgrp(bg_clip_ymax)};
  const ClipBox box(xlim, ylim);
  bool b_inside = box.well_inside(b.x, b.y);
  // A vector continues from the pen after any segment that was drawn: a
  // clipped one ends with its own move and vector, so the string is open
  // again.  Only a rejected segment leaves the next one to start with a move.
  bool pen_at_b = false;
  for (int k = 1; k < n; ++k) {
    const DevicePoint a = b;
    const bool a_inside = b_inside;
    b = device(x[k], y[k]);
    b_inside = box.well_inside(b.x, b.y);
    if (a_inside && b_inside) {
      if (!pen_at_b) zseekz(rnd(a.x), rnd(a.y));
      zlinez(rnd(b.x), rnd(b.y));
      pen_at_b = true;
      continue;
    }
    const Clipped c = clip_segment(a, b);
    if (c.ncl == 0) {
      if (!pen_at_b) zseekz(rnd(c.x[0]), rnd(c.y[0]));
      zlinez(rnd(c.x[1]), rnd(c.y[1]));
      pen_at_b = true;
    } else {
      zflshz();
      zobdsz("Lines", x[k], y[k]);
      if (c.ncl > 0) move_and_draw(c);
      pen_at_b = c.ncl > 0;
    }
  }
  bgrp(bg_last_x) = x[n - 1];
  bgrp(bg_last_y) = y[n - 1];
  zflshz();
}

void zsegsz(std::span<const float> x0, std::span<const float> y0, std::span<const float> x1,
            std::span<const float> y1, int n) {
  n = usable(usable(n, x0.size(), y0.size()), x1.size(), y1.size());
  if (n < 1) {
    zflshz();
    zerrpz("zsegsz", "Number of points not positive");
    return;
  }
  for (int k = 0; k < n; ++k) {
    const Clipped c = clip_segment(to_device(x0[k], y0[k]), to_device(x1[k], y1[k]));
    if (c.ncl == 0) {
      move_and_draw(c);
    } else {
      zflshz();
      zobdsz("Line segments", x0[k], y0[k]);
      if (c.ncl > 0) move_and_draw(c);
    }
  }
  bgrp(bg_last_x) = x1[n - 1];
  bgrp(bg_last_y) = y1[n - 1];
  zflshz();
}

void linesz(std::span<const float> x, std::span<const float> y, int n) {
  zlinsz(x, y, n);
  bgrp(bg_drawn) = 1.0f;
}

void polyz(std::span<const float> x, std::span<const float> y, int n) {
  zpolyz(x, y, n);
  bgrp(bg_drawn) = 1.0f;
}

}  // namespace vx
