// Text strings, set whole by the prolog's text procedure.
#include "core/transform.h"
#include "graphics/draw.h"
#include "postscript/backend.h"
#include "postscript/device.h"
#include "postscript/postscript.h"

namespace vx {

void ps_ztextz(float x, float y, const char* text, int n, float adj) {
  // The negated test refuses a NaN size along with zero and negative ones, before a page is begun.
  if (!(bgrp(bg_cex) > 0)) return;
  ps_begin_page();
  if (n < 0) n = 0;
  ps_string(text, n);
  const RasterPoint at = ps_raster_of(wide_device_x(x), wide_device_y(y));
  // These operands follow the string already written: x, y, adj, then the procedure T.
  ps_out().print(" %d %d %g T\n", at.x, at.y, static_cast<double>(adj));
  set_text_end(x, y, n, adj, postscript_device().policy().precision);
}

}  // namespace vx
