// Initialisation of the parameter block: the device describes itself, the
// defaults are set and the layout routines derive transform, clip rectangle
// and sizes.
#include "core/bgrp.h"
#include "graphics/graphics.h"

namespace vx {

namespace {

struct Default {
  int index;
  float value;
};

// Elements the host keeps for itself; the driver only stores and returns them.
constexpr Default kHostDefaults[] = {
    {11, 1.0f},    {49, 1.0f},     {57, 5.0f},     {58, 5.0f},    {59, 7.0f},    {60, 126.0f},
    {66, -0.02f},  {80, 1.0f},     {81, 1.0f},     {82, 1.0f},    {83, 1.0f},    {85, 0.2f},
    {91, 1.0f},    {93, 1.0f},     {94, 1.0f},     {100, 0.5f},   {101, -1.0f},  {102, 115.0f},
    {103, 114.0f}, {104, 0.0f},    {105, 1.0f},    {106, 5.0f},   {107, 115.0f}, {108, 114.0f},
    {109, 0.0f},   {110, 1.0f},    {111, 5.0f},    {112, 3.0f},   {113, 1.0f},   {114, 0.0f},
    {119, 111.0f}, {122, 109.0f},  {130, 1.0f / 1000.0f}, {131, 2.0f},
};

}  // namespace

void defltz() {
  // The drawn flag that the device set up keeps its value: the initial block
  // reports that the device has been initialised.
  const float drawn = bgrp(bg_drawn);
  for (int i = bg_plot_x1; i <= kBgrpSize; ++i) bgrp(i) = 0.0f;
  bgrp(bg_drawn) = drawn;
  bgrp(bg_plot_x2) = 1.0f;
  bgrp(bg_plot_y2) = 1.0f;
  bgrp(bg_fig_x2) = 1.0f;
  bgrp(bg_fig_y2) = 1.0f;
  bgrp(bg_user_x2) = 1.0f;
  bgrp(bg_plot_char) = 79.0f;  // "O"
  bgrp(bg_user_y2) = 1.0f;
  bgrp(bg_cex) = 1.0f;
  bgrp(bg_string_angle) = 0.0f;
  bgrp(bg_line_type) = 1.0f;
  bgrp(bg_line_width) = 1.0f;
  bgrp(bg_colour) = 1.0f;
  bgrp(bg_font) = 1.0f;
  bgrp(bg_margin_line_scale) = 1.0f;
  bgrp(bg_cex_base) = 1.0f;
  for (const Default& d : kHostDefaults) bgrp(d.index) = d.value;

  zrdszz();
  spmarz(5.1f, 4.1f, 4.1f, 2.1f);
  zscalz();
  mxpltz();
}

void zrdszz() {
  float xr = bgrp(bg_raster_x);
  float yr = bgrp(bg_raster_y);
  if ((xr < yr ? xr : yr) <= 0.0f) {
    zerrpz("zrdszz", "Invalid raster sizes -- will use default");
    xr = yr = 0.001f;
  }
  bgrp(bg_raster_x_used) = xr;
  bgrp(bg_raster_y_used) = yr;
  bgrp(bg_dev_width_in) = (bgrp(bg_dev_xmax) - bgrp(bg_dev_xmin)) * xr;
  bgrp(bg_dev_height_in) = (bgrp(bg_dev_ymax) - bgrp(bg_dev_ymin)) * yr;
  bgrp(bg_char_height_in) = bgrp(bg_char_height_dev) * yr;
  bgrp(bg_char_width_in) = bgrp(bg_char_width_dev) * xr;
}

}  // namespace vx
