// Points: each point marked with the plotting character bgrp(15), either a
// device character centred on the point, a dot, or a plotting symbol.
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
  const DevicePoint o = dot ? DevicePoint{} : cell_reference_offset();
  const float dxo = o.x, dyo = o.y;
  const ReferenceBounds bounds = reference_bounds(dxo, dyo);
  const DeviceMap device{Transform::current().shifted(dxo, dyo), policy.precision};
  for (int k = 0; k < n; ++k) {
    const DevicePoint p = device(x[k], y[k]);
    if (policy.clips && !bounds.contain(rnd(p.x), rnd(p.y))) {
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
      dev.character(c, bgrp(bg_char_angle));
  }
  bgrp(bg_last_x) = x[n - 1];
  bgrp(bg_last_y) = y[n - 1];
}

}  // namespace

void mark_points(Device& dev, const PathView& path) {
  const DevicePolicy policy = dev.policy();
  const std::span<const float> x = path.x, y = path.y;
  const int n = count_within(path.n, {x.size(), y.size()});
  if (n < 1) {
    dev.flush();
    if (policy.reports) zerrpz("zpntsz", "Number of points not positive");
    return;
  }
  const float p = bgrp(bg_plot_char);
  if (p < 32.0f) {
    mark_symbols(dev, {x, y, n}, trunc_to_int(p), {default_symbol_size(), true});
    return;
  }
  const char c = static_cast<char>(trunc_to_int(p));
  if (c == '.') {
    const SolidLineForDots solid;
    mark_characters(dev, policy, x, y, n, c);
  } else {
    mark_characters(dev, policy, x, y, n, c);
  }
  dev.flush();
}

}  // namespace vx
