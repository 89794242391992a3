// LaserJet images as rectangle fills.
#include "laserjet/image_rects.h"

#include <algorithm>
#include <cmath>

#include "core/bgrp.h"
#include "core/diag.h"
#include "graphics/image_runs.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"
#include "laserjet/raster.h"

namespace vx {

namespace {

constexpr int kShading[9] = {0, 1, 3, 11, 21, 36, 56, 81, 100};

}  // namespace

int lj_level_shading(float level) {
  const int k = lj_trunc(std::fabs(static_cast<double>(level)));
  return kShading[k % 9];
}

int lj_shading_pattern(int shading) { return shading == 100 ? 0 : 2; }

void lj_rect_begin_row() { lj.rect_stage = 0; }

void lj_rect_add(int x0, int y0, int x1, int y1, int level) {
  switch (lj.rect_stage) {
    case 0:
      break;
    case 1:
      if (level == lj.rect_level) {
        lj.rect_x1 = x1;
        lj.rect_y1 = y1;
        return;
      }
      lj_rect_flush();
      break;
    default:
      dmprog(dmfmt("Unexpected value (%d) for rect_stage in hplj\n", lj.rect_stage));
      return;
  }
  lj.rect_x0 = x0;
  lj.rect_y0 = y0;
  lj.rect_x1 = x1;
  lj.rect_y1 = y1;
  lj.rect_level = level;
  lj.rect_stage = 1;
}

void lj_rect_flush() {
  if (lj.rect_stage == 1 && lj.rect_level != kImageMissing) {
    bgrp(bg_colour) = static_cast<float>(lj.rect_level);
    lj_fill_rect(lj.rect_x0, lj.rect_y0, lj.rect_x1, lj.rect_y1);
  }
  lj.rect_stage = 0;
}

void lj_fill_rect(int x0, int y0, int x1, int y1) {
  const Dot a = lj_to_dots(x0, y0);
  const Dot b = lj_to_dots(x1, y1);
  if (bgrp(bg_colour) != lj.shade_level) {
    lj.shade_level = std::fabs(bgrp(bg_colour));
    lj.shade_percent = lj_level_shading(lj.shade_level);
    lj.shade_pattern = lj_shading_pattern(lj.shade_percent);
  }
  // Only into an open job: after a wrap-up the replay draws nothing more.
  if (lj.shade_percent == 0 || !lj.job_open) return;
  // The fill goes out from its top-left corner with a positive width and
  // height, held to the usable page, so that a printer takes every size
  // (rows of cells usually rise, which gives the corners bottom first).
  const int left = std::clamp(std::min(a.x, b.x), 0, lj.page_width);
  const int right = std::clamp(std::max(a.x, b.x), 0, lj.page_width);
  const int top = std::clamp(std::min(a.y, b.y), 0, lj.page_height);
  const int bottom = std::clamp(std::max(a.y, b.y), 0, lj.page_height);
  if (left == right || top == bottom) return;
  const double s = lj.scale;
  const int x = lj_round(left / s), y = lj_round(top / s);
  lj.out.cursor(x + lj.geom.offset, y + lj.geom.top);
  lj.out.rect_fill(lj_round(right / s) - x, lj_round(bottom / s) - y, lj.shade_percent,
                   lj.shade_pattern);
}

void hplj_zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z, int nx, int ny,
                 int nz, float zlo, float zhi, float missing) {
  hplj_zimagz({x, y, z, nx, ny, nz, zlo, zhi, missing});
}

void hplj_zimagz(const ImageView& image) {
  const auto& [x, y, z, nx, ny, nz, zlo, zhi, missing] = image;
  const ImageRange range = image_range(zlo, zhi, kImageGreyLevels);
  const float colour = bgrp(bg_colour);
  const std::vector<int> xb = image_boundaries(x, nx, bgrp(bg_x_offset), bgrp(bg_x_scale));
  const std::vector<int> yb = image_boundaries(y, ny, bgrp(bg_y_offset), bgrp(bg_y_scale));
  // The shared rules give the cells that have values and merge equal
  // neighbours of a row; each run is one pending rectangle, flushed at once.
  const ImageCells cells = image_cells(nx, ny, nz, x.size(), y.size(), z.size());
  for_each_image_run(z, cells, range, missing, [&](const ImageRun& run) {
    lj_rect_begin_row();
    lj_rect_add(xb[static_cast<std::size_t>(run.first)], yb[static_cast<std::size_t>(run.row)],
                xb[static_cast<std::size_t>(run.last + 1)], yb[static_cast<std::size_t>(run.row + 1)], run.level);
    lj_rect_flush();
  });
  bgrp(bg_colour) = colour;
  hplj_zseekz(0.0f, 0.0f);
}

}  // namespace vx
