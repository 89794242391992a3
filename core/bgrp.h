// The graphics parameter block: 200 single-precision reals shared with the
// host, addressed 1-based as bgrp(i).  Integer- and character-valued elements
// are stored as reals and read with truncation toward zero.
#pragma once

#include <array>
#include <span>

#include "core/state.h"

namespace vx {

// The one process-wide block.  Its memory image (800 bytes, native byte order)
// is what the "I" and "M" requests send to the host.
inline constexpr std::array<float, kBgrpSize>& g_bgrp = core_state.bgrp;

// Element i (1-based).  Callers pass valid indices; amdiff filters host input.
inline float& bgrp(int i) { return g_bgrp[static_cast<std::size_t>(i - 1)]; }

// Element names used by the driver.
inline constexpr int bg_last_x = 6;
inline constexpr int bg_last_y = 7;
inline constexpr int bg_line_type = 8;
inline constexpr int bg_line_width = 9;
inline constexpr int bg_colour = 10;
inline constexpr int bg_string_angle = 14;
inline constexpr int bg_plot_char = 15;
inline constexpr int bg_scaled = 17;
inline constexpr int bg_cex = 18;
inline constexpr int bg_char_width_dev = 20;
inline constexpr int bg_char_height_dev = 21;
inline constexpr int bg_dev_xmin = 22;
inline constexpr int bg_dev_xmax = 23;
inline constexpr int bg_dev_ymin = 24;
inline constexpr int bg_dev_ymax = 25;
inline constexpr int bg_char_ref_x = 26;
inline constexpr int bg_char_ref_y = 27;
inline constexpr int bg_raster_x = 28;
inline constexpr int bg_raster_y = 29;
inline constexpr int bg_device_code = 30;
inline constexpr int bg_can_rotate_text = 31;
inline constexpr int bg_clip_xmin = 32;
inline constexpr int bg_clip_xmax = 33;
inline constexpr int bg_clip_ymin = 34;
inline constexpr int bg_clip_ymax = 35;
inline constexpr int bg_x_offset = 36;
inline constexpr int bg_x_scale = 37;
inline constexpr int bg_y_offset = 38;
inline constexpr int bg_y_scale = 39;
inline constexpr int bg_plot_x1 = 40;
inline constexpr int bg_plot_x2 = 41;
inline constexpr int bg_plot_y1 = 42;
inline constexpr int bg_plot_y2 = 43;
inline constexpr int bg_fig_x1 = 44;
inline constexpr int bg_fig_x2 = 45;
inline constexpr int bg_fig_y1 = 46;
inline constexpr int bg_fig_y2 = 47;
inline constexpr int bg_char_angle = 48;
inline constexpr int bg_margin_bottom = 50;
inline constexpr int bg_margin_left = 51;
inline constexpr int bg_margin_top = 52;
inline constexpr int bg_margin_right = 53;
inline constexpr int bg_margin_line_scale = 54;
inline constexpr int bg_plot_width_in = 55;
inline constexpr int bg_plot_height_in = 56;
inline constexpr int bg_user_x1 = 61;
inline constexpr int bg_user_x2 = 62;
inline constexpr int bg_user_y1 = 63;
inline constexpr int bg_user_y2 = 64;
inline constexpr int bg_clip_to_figure = 65;
inline constexpr int bg_char_box_x = 67;
inline constexpr int bg_char_box_y = 68;
inline constexpr int bg_raster_x_used = 70;
inline constexpr int bg_raster_y_used = 71;
inline constexpr int bg_char_max_x = 72;
inline constexpr int bg_char_max_y = 73;
inline constexpr int bg_char_width_in = 74;
inline constexpr int bg_char_height_in = 75;
inline constexpr int bg_x_inches_per_unit = 76;
inline constexpr int bg_y_inches_per_unit = 77;
inline constexpr int bg_font = 79;
inline constexpr int bg_char_fraction = 84;
inline constexpr int bg_text_end_x = 86;
inline constexpr int bg_text_end_y = 87;
inline constexpr int bg_cex_base = 89;
inline constexpr int bg_message_control = 96;
inline constexpr int bg_plot_type = 97;
inline constexpr int bg_dev_width_in = 98;
inline constexpr int bg_dev_height_in = 99;
inline constexpr int bg_drawn = 121;
inline constexpr int bg_fig_width_in = 123;
inline constexpr int bg_fig_height_in = 124;
inline constexpr int bg_defer_no_eject = 127;
inline constexpr int bg_symbol_size = 128;

// Apply (index, value) pairs: n counts reals.  Indices outside 1..200 are
// skipped and an odd count ignores the last index.
void amdiff(std::span<const float> pairs, int n);

}  // namespace vx
