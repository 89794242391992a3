// The LaserJet page: geometry, fitting, the bitmap and dot addressing.
#include "laserjet/page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/bgrp.h"
#include "core/truncate.h"
#include "printer/params.h"
#include "printer/printer.h"

namespace vx {

namespace {

// Dot coordinates are kept well inside the int range so that the line walk
// and the edge arithmetic cannot overflow on absurd input.
constexpr double kDotLimit = 1 << 28;

constexpr int kLetterCode = 2;

}  // namespace

PageGeometry page_geometry(int papersize, bool landscape) {
  // Letter for a size the printer has no area for.
  const PrintableArea* paper = printable_area(papersize);
  if (paper == nullptr) paper = printable_area(kLetterCode);
  PageGeometry g;
  if (landscape) {
    g.top = 50;
    g.width = paper->landscape_w;
    g.height = paper->landscape_h - 3;
    g.offset = 3;
  } else {
    g.top = 60;
    g.width = paper->portrait_w - 3;
    g.height = paper->portrait_h - 3;
    g.offset = 0;
  }
  return g;
}

int supported_rasters(int rasters) {
  if (rasters >= 300) return 300;
  if (rasters >= 150) return 150;
  if (rasters >= 100) return 100;
  return 75;
}

int lj_trunc(double v) { return trunc_or_zero(v); }

int lj_round(double v) { return lj_trunc(v + 0.5); }

bool lj_setup_page(int papersize) {
  const PageGeometry& g = lj.geom = page_geometry(papersize, lj.landscape);
  const double s = lj.scale = lj.rasters / 300.0;
  lj.page_width = lj_round((g.width - g.offset) * s);
  lj.page_height = lj_round((g.height - g.top) * s);

  // Fit the device surface onto the usable page, keeping its proportions.
  const double dw = static_cast<double>(bgrp(bg_dev_xmax)) - bgrp(bg_dev_xmin);
  const double dh = static_cast<double>(bgrp(bg_dev_ymax)) - bgrp(bg_dev_ymin);
  const int nw = lj_trunc(dw * bgrp(bg_raster_x) * lj.rasters);
  const int nh = lj_trunc(dh * bgrp(bg_raster_y) * lj.rasters);
  // Any non-zero value maximizes, the unset -1 included.
  const bool maximize = g_printer->maximize != 0;
  if (dw / dh > static_cast<double>(lj.page_width) / lj.page_height) {
    lj.plot_width = maximize ? lj.page_width : std::min(lj.page_width, nw);
    lj.plot_height = lj_trunc(dh / dw * lj.plot_width);
  } else {
    lj.plot_height = maximize ? lj.page_height : std::min(lj.page_height, nh);
    lj.plot_width = lj_trunc(dw / dh * lj.plot_height);
  }
  lj.char_height = static_cast<float>(static_cast<double>(bgrp(bg_char_height_dev)) *
                                      bgrp(bg_raster_x) * lj.rasters * lj.plot_height / nh);

  if (lj.landscape) {
    lj.rows = lj_round((g.width - g.offset) * s);
    lj.bytes_per_row = lj_round(((g.height - g.top) / 8) * s);
  } else {
    lj.rows = lj_round((g.height - g.top) * s);
    lj.bytes_per_row = lj_round(((g.width - g.offset) / 8) * s);
  }
  lj.bitmap.clear();
  lj.bitmap.shrink_to_fit();
  try {
    lj.bitmap.assign(static_cast<std::size_t>(lj.rows + 1) * static_cast<std::size_t>(lj.bytes_per_row), 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool lj_dot(int x, int y) {
  std::size_t i;
  std::uint8_t m;
  return lj_locate_dot(x, y, i, m) && (lj.bitmap[i] & m) != 0;
}

int lj_x_end() { return lj.landscape ? lj.rows + 1 : 8 * lj.bytes_per_row; }
int lj_y_end() { return lj.landscape ? 8 * lj.bytes_per_row : lj.rows + 1; }

Dot lj_to_dots(double x, double y) {
  const double x0 = bgrp(bg_dev_xmin), x1 = bgrp(bg_dev_xmax);
  const double y0 = bgrp(bg_dev_ymin), y1 = bgrp(bg_dev_ymax);
  // A wild figure can make the plot size an end of the int range: the
  // margins are taken in 64 bits (with the same integer halving).
  const long margin_x = (static_cast<long>(lj.page_width) - lj.plot_width) / 2;
  const long margin_y = (static_cast<long>(lj.page_height) - lj.plot_height) / 2;
  double dx = (x - x0) / (x1 - x0) * lj.plot_width + static_cast<double>(margin_x) + 0.5;
  double dy = (y - y0) / (y1 - y0) * lj.plot_height + static_cast<double>(margin_y) + 0.5;
  dx = std::isnan(dx) ? 0.0 : std::clamp(std::trunc(dx), -kDotLimit, kDotLimit);
  dy = std::isnan(dy) ? 0.0 : std::clamp(std::trunc(dy), -kDotLimit, kDotLimit);
  return {static_cast<int>(dx), lj.page_height - static_cast<int>(dy)};
}

}  // namespace vx
