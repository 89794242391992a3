// Text strings and the point where the next string continues.
#include "core/transform.h"
#include "graphics/graphics.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"

namespace vx {

void next_character_position(double x, double y, int n, double adj) {
  float dx = 0, dy = 0, s = 0, cx = 0, cy = 0;
  int rot = 0;
  zcposz(dx, dy, s, cx, cy, rot);
  const double t = adj * n * s - s / 2.0;
  bgrp(bg_text_end_x) = static_cast<float>(x - t * cx + n * static_cast<double>(dx) - dx / 2.0);
  bgrp(bg_text_end_y) = static_cast<float>(y - t * cy + n * static_cast<double>(dy) - dy / 2.0);
}

void ps_ztextz(float x, float y, const char* text, int n, float adj) {
  if (!(bgrp(bg_cex) > 0)) return;
  ps_begin_page();
  if (n < 0) n = 0;
  ps_string(text, n);
  const RasterPoint at = ps_raster_of(wide_device_x(x), wide_device_y(y));
  ps_out().print(" %d %d %g T\n", at.x, at.y, static_cast<double>(adj));
  next_character_position(x, y, n, adj);
}

}  // namespace vx
