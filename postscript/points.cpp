// Points: plotting symbols through the shared symbol rule, or a character
// marked at every point by the prolog's marking procedure.
#include <algorithm>
#include <cmath>

#include "core/counts.h"
#include "core/transform.h"
#include "graphics/draw.h"
#include "postscript/backend.h"
#include "postscript/device.h"
#include "postscript/postscript.h"

namespace vx {

void psmark(std::span<const float> x, std::span<const float> y, int n, int s) {
  mark_symbols(postscript_device(), {x, y, n}, s, {default_symbol_size(), false});
}

void ps_zpntsz(std::span<const float> x, std::span<const float> y, int n) {
  const float p = bgrp(bg_plot_char);
  const int c = std::isnan(p) ? -1 : static_cast<int>(std::clamp(p, -1.0f, 1e6f));
  ps_begin_page();
  if (c < 32) {
    psmark(x, y, n, c);
    return;
  }
  n = count_within(n, {x.size(), y.size()});
  ps.pen.relative = 1;
  ps_out().put(c == '*' ? "/Bu Pu B\n" : "/Pc Pu B\n");
  ps_reset_pen();
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ps_zseekz(wide_device_x(x[k]), wide_device_y(y[k]));
  }
  ps.pen.relative = 0;
  ps_out().put("Pd\n");
}

}  // namespace vx
