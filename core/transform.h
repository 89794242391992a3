// The block's user-to-device transform, bgrp(36..39): device = user * scale
// + offset on each axis.  Each device keeps its own precision, so each form
// is written here once and callers pick theirs.
#pragma once

#include "core/bgrp.h"
#include "core/device.h"
#include "core/truncate.h"

namespace vx {

// One axis in double, rounded to the device's integer: add 0.5, truncate.
inline int rounded_axis(float v, float offset, float scale) {
  return trunc_to_int(static_cast<double>(offset) + static_cast<double>(scale) * static_cast<double>(v) +
                      0.5);
}

struct Transform {
  float x_scale = 1.0f, x_offset = 0.0f, y_scale = 1.0f, y_offset = 0.0f;

  // The block's transform now.
  static Transform current() {
    return {bgrp(bg_x_scale), bgrp(bg_x_offset), bgrp(bg_y_scale), bgrp(bg_y_offset)};
  }
  // The same with the offsets moved back by (dx, dy) device units.
  Transform shifted(float dx, float dy) const {
    return {x_scale, x_offset - dx, y_scale, y_offset - dy};
  }

  // In float.
  float x(float v) const { return v * x_scale + x_offset; }
  float y(float v) const { return v * y_scale + y_offset; }
  DevicePoint point(float vx, float vy) const { return {x(vx), y(vy)}; }
  // In double, kept as float.
  float wide_x(float v) const { return static_cast<float>(static_cast<double>(v) * x_scale + x_offset); }
  float wide_y(float v) const { return static_cast<float>(static_cast<double>(v) * y_scale + y_offset); }
  DevicePoint wide_point(float vx, float vy) const { return {wide_x(vx), wide_y(vy)}; }
  // In double, rounded to the terminal's integers.
  int rounded_x(float v) const { return rounded_axis(v, x_offset, x_scale); }
  int rounded_y(float v) const { return rounded_axis(v, y_offset, y_scale); }
  // In double, truncated without rounding.
  int truncated_x(float v) const {
    return trunc_to_int(static_cast<double>(x_offset) + static_cast<double>(x_scale) * static_cast<double>(v));
  }
  int truncated_y(float v) const {
    return trunc_to_int(static_cast<double>(y_offset) + static_cast<double>(y_scale) * static_cast<double>(v));
  }

  // Device back to user units, in double, and in float.
  double user_x(double d) const { return (d - x_offset) / x_scale; }
  double user_y(double d) const { return (d - y_offset) / y_scale; }
  float user_x_single(float d) const { return (d - x_offset) / x_scale; }
  float user_y_single(float d) const { return (d - y_offset) / y_scale; }
};

// A user coordinate through the block's transform now, in double kept as
// float: the printers' precision.
inline float wide_device_x(float x) { return Transform::current().wide_x(x); }
inline float wide_device_y(float y) { return Transform::current().wide_y(y); }

}  // namespace vx
