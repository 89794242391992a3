#include "host/formats/bitmap.h"

#include <algorithm>
#include <cstdlib>

namespace vxhost {

namespace {

// Below this difference of grey a mark would be hard to see.
constexpr int least_contrast = 0x60;

}  // namespace

bool Screen::blank() const {
  return std::all_of(pixels.begin(), pixels.end(), [&](std::uint8_t v) { return v == background; });
}

void Screen::invert(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  const int own = levels[p];
  std::uint8_t best = 0;
  for (std::uint8_t r = 1; r < screen_registers; ++r)
    if (std::abs(levels[r] - own) > std::abs(levels[best] - own)) best = r;
  if (std::abs(levels[best] - own) >= least_contrast) p = best;
  else p = own < 0x80 ? mark_white : mark_black;
}

GreyImage grey_image(const Screen& screen) {
  GreyImage image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels.resize(screen.pixels.size());
  // (A value past the marks, which nothing writes, wraps round the table.)
  for (std::size_t i = 0; i < screen.pixels.size(); ++i)
    image.pixels[i] = screen.levels[screen.pixels[i] % screen.levels.size()];
  return image;
}

}  // namespace vxhost
