/*
 * Turns cell values and boundary coordinates into the integers that image painting works with. A
 * range is ordered and given its scale first; image_position and image_level then map values
 * through it, while image_cells bounds how many values may be read. The functions share no state
 * and hand results on by value.
 */
#include "graphics/image_runs.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "core/counts.h"
#include "core/transform.h"
#include "core/diag.h"
#include "core/truncate.h"

namespace vx {

ImageRange ordered_range(float zlow, float zhigh, int steps) {
  ImageRange r;
  r.lo = zlow;
  r.hi = zhigh;
  if (r.lo > r.hi) std::swap(r.lo, r.hi);
  // Equal ends would make the division below divide by zero; 5 and 5 become 4.5 and 5.5.
  if (r.lo == r.hi) {
    r.lo -= 0.5f;
    r.hi += 0.5f;
  }
  r.scale = static_cast<float>(steps) / (r.hi - r.lo);
  return r;
}

ImageRange image_range(float zlow, float zhigh, int ncolors) {
  // Range 0 to 10 with 11 colours gives scale 1, so 10 lands on level 11.
  return ordered_range(zlow, zhigh, ncolors - 1);
}

double image_position(float v, const ImageRange& range) {
  return 1.0 + (static_cast<double>(v) - static_cast<double>(range.lo)) * static_cast<double>(range.scale);
}

int image_level(float v, const ImageRange& range, float missing) {
  if (v == missing) return kImageMissing;
  return trunc_to_int(image_position(v, range));
}

std::vector<int> image_boundaries(std::span<const float> v, int n, float offset, float scale) {
  const auto count = static_cast<std::size_t>(count_within(n, {v.size()}));
  std::vector<int> out = alloc_array<int>(static_cast<long>(count));
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = rounded_axis(v[i], offset, scale);
  }
  return out;
}

ImageCells image_cells(int nx, int ny, int nz, std::size_t x_size, std::size_t y_size, std::size_t z_size) {
  ImageCells c;
  const int bx = count_within(nx, {x_size});
  const int by = count_within(ny, {y_size});
  // Past this test cols is at least 1, which the division and remainder below need. Boundaries 4
  // by 3 with 5 values give 3 by 2 cells: one whole row, then 2 cells.
  if (bx < 2 || by < 2) return c;
  c.cols = bx - 1;
  c.rows = by - 1;
  const long grid = static_cast<long>(c.cols) * c.rows;
  c.values = std::min<long>(count_within(nz, {z_size}), grid);
  c.whole_rows = static_cast<int>(c.values / c.cols);
  c.last_cells = static_cast<int>(c.values % c.cols);
  return c;
}

}  // namespace vx
