// Where a character cell's reference point lies, and the integer bounds it
// must lie in.
#pragma once

#include <cmath>

#include "core/bgrp.h"
#include "core/device.h"
#include "graphics/units.h"

namespace vx {

struct ReferenceBounds {
  int xlo, xhi, ylo, yhi;
  bool contain(int ix, int iy) const { return ix >= xlo && ix <= xhi && iy >= ylo && iy <= yhi; }
};

// From the centre of the expanded, turned character cell to the device's
// reference point, in device units.
inline DevicePoint cell_reference_offset() {
  const float e = bgrp(bg_cex);
  const float a = bgrp(bg_char_angle) * kRadiansPerDegree;
  const float ox = (0.5f - bgrp(bg_char_ref_x)) * bgrp(bg_char_width_dev) * e * bgrp(bg_raster_x);
  const float oy = (0.5f - bgrp(bg_char_ref_y)) * bgrp(bg_char_height_dev) * e * bgrp(bg_raster_y);
  return {(ox * std::cos(a) - oy * std::sin(a)) / bgrp(bg_raster_x),
          (ox * std::sin(a) + oy * std::cos(a)) / bgrp(bg_raster_y)};
}

// For a reference point that lies (ox, oy) device units from the point that
// must stay inside the clip rectangle, itself kept on the device surface.
inline ReferenceBounds reference_bounds(float ox, float oy) {
  return {trunc_to_int(larger(bgrp(bg_clip_xmin) - ox, bgrp(bg_dev_xmin)) + 0.5f),
          trunc_to_int(smaller(bgrp(bg_clip_xmax) - ox, bgrp(bg_dev_xmax)) + 0.5f),
          trunc_to_int(larger(bgrp(bg_clip_ymin) - oy, bgrp(bg_dev_ymin)) + 0.5f),
          trunc_to_int(smaller(bgrp(bg_clip_ymax) - oy, bgrp(bg_dev_ymax)) + 0.5f)};
}

// The clip rectangle moved the same way, in reals: neither rounded nor held
// to the device surface.  A point is inside unless it lies beyond an edge,
// so a NaN position is inside.
struct ExactBounds {
  float xlo, xhi, ylo, yhi;
  bool contain(DevicePoint p) const { return !(p.x < xlo || p.x > xhi || p.y < ylo || p.y > yhi); }
};

inline ExactBounds exact_bounds(float ox, float oy) {
  return {bgrp(bg_clip_xmin) - ox, bgrp(bg_clip_xmax) - ox, bgrp(bg_clip_ymin) - oy,
          bgrp(bg_clip_ymax) - oy};
}

}  // namespace vx
