// Conversions from reals to the terminal's integer device coordinates.
#pragma once

#include "core/bgrp.h"
#include "core/truncate.h"

namespace vx {

// A host point in device units, computed in double precision and rounded by
// adding 0.5 before truncation, as every drawing conversion does.
inline int device_x(float x) {
  return trunc_to_int(static_cast<double>(bgrp(bg_x_offset)) +
                   static_cast<double>(bgrp(bg_x_scale)) * static_cast<double>(x) + 0.5);
}
inline int device_y(float y) {
  return trunc_to_int(static_cast<double>(bgrp(bg_y_offset)) +
                   static_cast<double>(bgrp(bg_y_scale)) * static_cast<double>(y) + 0.5);
}

}  // namespace vx
