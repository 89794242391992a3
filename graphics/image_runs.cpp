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
  if (r.lo == r.hi) {
    r.lo -= 0.5f;
    r.hi += 0.5f;
  }
  r.scale = static_cast<float>(steps) / (r.hi - r.lo);
  return r;
}

ImageRange image_range(float zlow, float zhigh, int ncolors) {
  return ordered_range(zlow, zhigh, ncolors - 1);
}

int image_level(float v, const ImageRange& range, float missing) {
  if (v == missing) return kImageMissing;
  return trunc_to_int(1.0 + (static_cast<double>(v) - static_cast<double>(range.lo)) *
                               static_cast<double>(range.scale));
}

std::vector<int> image_boundaries(std::span<const float> v, int n, float offset, float scale) {
  const auto count = static_cast<std::size_t>(count_within(n, {v.size()}));
  std::vector<int> out = alloc_array<int>(static_cast<long>(count));
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = rounded_axis(v[i], offset, scale);
  }
  return out;
}

}  // namespace vx
