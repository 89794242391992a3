// Points: each point marked with the plotting character bgrp(15), either a
// device character (centred on the point, or drawn from it, as the device's
// policy says), a dot, or a plotting symbol.
#include <algorithm>
#include <cmath>

#include "core/bgrp.h"
#include "graphics/bounds.h"
#include "graphics/draw.h"
#include "graphics/units.h"

namespace vx {

namespace {

// Holds bgrp(8) at line type 1 while dots are drawn and puts the caller's
// value back afterwards, also when the request is abandoned half-way.
class SolidLineForDots {
 public:
  SolidLineForDots() : saved_(bgrp(bg_line_type)) { bgrp(bg_line_type) = 1.0f; }
  ~SolidLineForDots() { bgrp(bg_line_type) = saved_; }
  SolidLineForDots(const SolidLineForDots&) = delete;
  SolidLineForDots& operator=(const SolidLineForDots&) = delete;

 private:
  float saved_;
};

void mark_characters(Device& dev, const DevicePolicy& policy, std::span<const float> x,
                     std::span<const float> y, int n, char c) {
  const bool dot = c == '.';
  // From the centre of the expanded, turned cell to the reference point.
  const DevicePoint o = dot || !policy.cell_offset ? DevicePoint{} : cell_reference_offset();
  const float dxo = o.x, dyo = o.y;
  const ReferenceBounds bounds = reference_bounds(dxo, dyo);
  const ExactBounds exact = exact_bounds(dxo, dyo);
  // A device drawn from the point itself takes the transform as it is.
  const Transform t = Transform::current();
  const DeviceMap device{policy.cell_offset ? t.shifted(dxo, dyo) : t, policy.precision};
  const float angle = policy.turned_marks ? bgrp(bg_char_angle) : 0.0f;
  for (int k = 0; k < n; ++k) {
    const DevicePoint p = device(x[k], y[k]);
    const bool inside =
        policy.mark_clip == MarkClip::Exact ? exact.contain(p) : bounds.contain(rnd(p.x), rnd(p.y));
    if (policy.clips && !inside) {
      if (policy.reports) {
        dev.flush();
        zobdsz("Points", x[k], y[k]);
      }
      continue;
    }
    dev.seek(p);
    if (dot)
      dev.line(p);
    else
      dev.character(c, angle);
  }
  bgrp(bg_last_x) = x[n - 1];
  bgrp(bg_last_y) = y[n - 1];
}

// What bgrp(15) marks the points with, read as the policy says.
struct PlotMark {
  bool symbol;  // a plotting symbol numbered code, else the character code
  int code;
};

PlotMark plot_mark(const DevicePolicy& policy) {
  const float p = bgrp(bg_plot_char);
  if (policy.plot_code == PlotCode::Byte) {
    const auto c = static_cast<signed char>(static_cast<unsigned>(trunc_or_zero(p)) & 0xffu);
    return {c < 32, c};
  }
  // From 32.0 up, and NaN, the value is a character, whatever byte it gives.
  if (p < 32.0f) return {true, trunc_to_int(p)};
  return {false, static_cast<char>(trunc_to_int(p))};
}

}  // namespace

void mark_points(Device& dev, const PathView& path) {
  mark_points(dev, path, {default_symbol_size(), true});
}

void mark_points(Device& dev, const PathView& path, const SymbolStyle& symbols) {
  const DevicePolicy policy = dev.policy();
  const std::span<const float> x = path.x, y = path.y;
  const int n = count_within(path.n, {x.size(), y.size()});
  if (n < 1) {
    dev.flush();
    if (policy.reports) zerrpz("zpntsz", "Number of points not positive");
    return;
  }
  const PlotMark mark = plot_mark(policy);
  if (mark.symbol) {
    mark_symbols(dev, {x, y, n}, mark.code, symbols);
    return;
  }
  const char c = static_cast<char>(mark.code);
  if (c == '.' && policy.solid_dots) {
    const SolidLineForDots solid;
    mark_characters(dev, policy, x, y, n, c);
  } else {
    mark_characters(dev, policy, x, y, n, c);
  }
  dev.flush();
}

}  // namespace vx
