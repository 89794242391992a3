// Conversions from reals to the terminal's integer device coordinates.
#pragma once

#include <climits>

#include "core/bgrp.h"

namespace vx {

// Truncation toward zero into an int of a value computed in double
// precision.  Values beyond the int range stop at its ends and NaN gives
// INT_MIN (as the library's single-precision truncation does), so no host
// value makes the conversion undefined.
inline int trunc_to_int(double v) {
  if (!(v == v)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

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
