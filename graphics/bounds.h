// The integer bounds that a character's reference point must lie in.
#pragma once

#include "core/bgrp.h"
#include "graphics/units.h"

namespace vx {

struct ReferenceBounds {
  int xlo, xhi, ylo, yhi;
  bool contain(int ix, int iy) const { return ix >= xlo && ix <= xhi && iy >= ylo && iy <= yhi; }
};

// For a reference point that lies (ox, oy) device units from the point that
// must stay inside the clip rectangle, itself kept on the device surface.
inline ReferenceBounds reference_bounds(float ox, float oy) {
  return {trunc_to_int(larger(bgrp(bg_clip_xmin) - ox, bgrp(bg_dev_xmin)) + 0.5f),
          trunc_to_int(smaller(bgrp(bg_clip_xmax) - ox, bgrp(bg_dev_xmax)) + 0.5f),
          trunc_to_int(larger(bgrp(bg_clip_ymin) - oy, bgrp(bg_dev_ymin)) + 0.5f),
          trunc_to_int(smaller(bgrp(bg_clip_ymax) - oy, bgrp(bg_dev_ymax)) + 0.5f)};
}

}  // namespace vx
