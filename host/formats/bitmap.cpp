#include "host/formats/bitmap.h"

#include <algorithm>

namespace vxhost {

bool Screen::blank() const {
  return std::all_of(lit.begin(), lit.end(), [](std::uint8_t v) { return v == 0; });
}

GreyImage grey_image(const Screen& screen) {
  GreyImage image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels.resize(screen.lit.size());
  for (std::size_t i = 0; i < screen.lit.size(); ++i) image.pixels[i] = screen.lit[i] != 0 ? lit_grey : dark_grey;
  return image;
}

}  // namespace vxhost
