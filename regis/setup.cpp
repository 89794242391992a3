// Device set-up from the host's device parameters and the terminal's screen
// addressing; the small queries and hooks of the device contract.
#include "core/bgrp.h"
#include "core/transform.h"
#include "graphics/graphics.h"
#include "regis/regis.h"
#include "regis/sequences.h"
#include "regis/terminal.h"
#include "runtime/encode.h"

namespace vx {

namespace {

// Element 1 is set by every device initialisation; the driver never reads it.
constexpr int bg_device_ready = 1;
constexpr int kVt125 = -125;
constexpr int kVt240 = -240;

// Parameter i (1-based) truncated toward zero, or the default when absent.
int parameter(std::span<const float> p, int n, int i, int fallback) {
  const int have = n < static_cast<int>(p.size()) ? n : static_cast<int>(p.size());
  return i <= have ? trunc_to_int(p[static_cast<std::size_t>(i - 1)]) : fallback;
}

}  // namespace

void zparmz(std::span<const float> p, int n) {
  const int pause = parameter(p, n, 1, 1);
  const int first_line = parameter(p, n, 2, 1);
  const int last_line = parameter(p, n, 3, 2);
  const int device_code = parameter(p, n, 4, kVt240);
  const bool vt125 = device_code == kVt125;

  for (int i = 1; i <= bg_y_scale; ++i) bgrp(i) = 0.0f;
  bgrp(bg_device_ready) = 1.0f;
  bgrp(bg_char_width_dev) = 9.0f;
  bgrp(bg_char_height_dev) = 15.0f;
  bgrp(bg_dev_xmin) = 0.0f;
  bgrp(bg_dev_xmax) = vt125 ? 767.0f : 799.0f;
  bgrp(bg_dev_ymin) = 0.0f;
  bgrp(bg_dev_ymax) =
      vt125 ? 479.0f : 479.0f - 20.0f * static_cast<float>(last_line);
  bgrp(bg_char_ref_x) = 0.0f;
  bgrp(bg_char_ref_y) = 1.0f;
  bgrp(bg_raster_x) = 0.01f;
  bgrp(bg_raster_y) = 0.01f;
  bgrp(bg_device_code) = static_cast<float>(device_code);
  bgrp(bg_can_rotate_text) = 1.0f;
  bgrp(bg_drawn) = 1.0f;

  vt125com.pause = pause;
  vt125com.first_line = first_line;
  vt125com.last_line = last_line;
  vt125com.device_code = device_code;

  if (vt125) {
    ivt125();
  } else {
    ivt240();
  }
}

void pbegnz(std::span<const float> list, int n) {
  zparmz(list, n);
  defltz();
  encoder_reset();
}

// Standard error carries no stdio buffer here: the terminal writer sends
// each text straight to the descriptor, so the initialisation only has to
// send the addressing.
void ivt125() { term_write(seq::kInitVt125); }
void ivt240() { term_write(seq::kInitVt240); }

void qrycex(float& cex) { cex = bgrp(bg_cex) / bgrp(bg_cex_base); }

void qrylty(int& lty) { lty = trunc_to_int(bgrp(bg_line_type)); }

int newly_exposed() { return 0; }
void dim_display() {}
void undim_display() {}

}  // namespace vx
