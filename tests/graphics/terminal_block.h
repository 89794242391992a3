// The parameter block as the terminal's device set-up leaves it, so that the
// library can be initialised in-process without writing to the terminal.
#pragma once

#include "core/bgrp.h"
#include "graphics/graphics.h"

namespace vxtest {

// Device elements of the default VT240 with two reserved text lines.
inline void set_terminal_device() {
  using vx::bgrp;
  vx::g_bgrp.fill(0.0f);
  bgrp(1) = 1.0f;
  bgrp(vx::bg_char_width_dev) = 9.0f;
  bgrp(vx::bg_char_height_dev) = 15.0f;
  bgrp(vx::bg_dev_xmax) = 799.0f;
  bgrp(vx::bg_dev_ymax) = 439.0f;
  bgrp(vx::bg_char_ref_y) = 1.0f;
  bgrp(vx::bg_raster_x) = 0.01f;
  bgrp(vx::bg_raster_y) = 0.01f;
  bgrp(vx::bg_device_code) = -240.0f;
  bgrp(vx::bg_can_rotate_text) = 1.0f;
  bgrp(vx::bg_drawn) = 1.0f;
}

// The block after initialisation on that device.
inline void initialise_default_block() {
  set_terminal_device();
  vx::defltz();
}

}  // namespace vxtest
