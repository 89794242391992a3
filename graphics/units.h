// Conversions shared by the library's drawing routines: degrees to radians
// with the library's own factor, and reals to device integers.
#pragma once

#include "core/truncate.h"

namespace vx {

// Degrees to radians, as every angle in the parameter block is converted.
inline constexpr float kRadiansPerDegree = 0.0174533f;

// The larger and the smaller of two reals.
inline float larger(float a, float b) { return a > b ? a : b; }
inline float smaller(float a, float b) { return a < b ? a : b; }

// A device real as the integer sent to the device: add 0.5, then truncate.
inline int rnd(float v) { return trunc_to_int(v + 0.5f); }

// A device real rounded half away from zero, in double, NaN as 0: the
// steps of the stroke font's glyphs on the LaserJet page.
inline int round_away(float v) { return trunc_or_zero(v >= 0.0f ? v + 0.5 : v - 0.5); }

}  // namespace vx
