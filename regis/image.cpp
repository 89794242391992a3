// Images on the terminal: each run of equal-level cells becomes one filled
// rectangle whose fill style is the level.
#include <algorithm>
#include <array>

#include "core/bgrp.h"
#include "core/transform.h"
#include "graphics/image_runs.h"
#include "regis/image.h"
#include "regis/regis.h"

namespace vx {

namespace {

// The number of levels an image is divided into.
constexpr int kImageLevels = 6;

}  // namespace

void fillrect(int x0, int y0, int x1, int y1) {
  // Back to host coordinates; the 0.5 cancels the rounding of zpolyz.
  const Transform t = Transform::current();
  const auto xa = static_cast<float>(t.user_x(x0 - 0.5));
  const auto xb = static_cast<float>(t.user_x(x1 - 0.5));
  const auto ya = static_cast<float>(t.user_y(y0 - 0.5));
  const auto yb = static_cast<float>(t.user_y(y1 - 0.5));
  const std::array<float, 4> xs{xa, xa, xb, xb};
  const std::array<float, 4> ys{ya, yb, yb, ya};
  zpolyz(xs, ys, 4);
}

void zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z, int nx,
            int ny, int nz, float zlow, float zhigh, float missing) {
  zimagz({x, y, z, nx, ny, nz, zlow, zhigh, missing});
}

void zimagz(const ImageView& image) {
  const auto& [x, y, z, nx, ny, nz, zlow, zhigh, missing] = image;
  // The grid needs a boundary each way (counts beyond the arrays stop at
  // their end); only the cells whose values arrived are painted.
  const std::vector<int> bx = image_boundaries(x, nx, bgrp(bg_x_offset), bgrp(bg_x_scale));
  const std::vector<int> by = image_boundaries(y, ny, bgrp(bg_y_offset), bgrp(bg_y_scale));
  if (bx.empty() || by.empty()) return;
  const ImageRange range = image_range(zlow, zhigh, kImageLevels);
  const float saved_colour = bgrp(bg_colour);
  const ImageCells cells = image_cells(nx, ny, nz, x.size(), y.size(), z.size());

  for_each_image_run(z, cells, range, missing, [&](const ImageRun& run) {
    bgrp(bg_colour) = static_cast<float>(run.level);
    fillrect(bx[static_cast<std::size_t>(run.first)], by[static_cast<std::size_t>(run.row)],
             bx[static_cast<std::size_t>(run.last) + 1], by[static_cast<std::size_t>(run.row) + 1]);
  });

  bgrp(bg_colour) = saved_colour;
  zseekz(bx[0], by[0]);
}

}  // namespace vx
