// Conversions shared by the library's drawing routines: degrees to radians
// with the library's own factor, and reals to device integers.
#pragma once

#include <climits>

namespace vx {

// Degrees to radians, as every angle in the parameter block is converted.
inline constexpr float kRadiansPerDegree = 0.0174533f;

// Truncation toward zero to an int.  A value beyond the int range saturates
// and a NaN gives INT_MIN, so that a wild coordinate always lands outside
// any bounds test instead of being undefined.
inline int trunc_to_int(float v) {
  if (v != v) return INT_MIN;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// The larger and the smaller of two reals.
inline float larger(float a, float b) { return a > b ? a : b; }
inline float smaller(float a, float b) { return a < b ? a : b; }

// A device real as the integer sent to the device: add 0.5, then truncate.
inline int rnd(float v) { return trunc_to_int(v + 0.5f); }

}  // namespace vx
