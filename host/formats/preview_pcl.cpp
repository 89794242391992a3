/*
 * Reduces a decoded page of black and white dots to a grey picture by counting the ink in each
 * block.
 */
#include "host/formats/preview_pcl.h"

#include <algorithm>

namespace vxhost {

GreyImage page_image(const PclPage& page, int factor) {
  factor = std::max(1, factor);
  GreyImage image;
  if (page.width <= 0 || page.height <= 0) return image;
  // Rounded up so that a partial block keeps its pixel: 3508 dots by 3 give 1170 rows, the last
  // from a single row of dots.
  image.width = (page.width + factor - 1) / factor;
  image.height = (page.height + factor - 1) / factor;
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 0xff);
  for (int oy = 0; oy < image.height; ++oy) {
    const int y0 = oy * factor, y1 = std::min(page.height, y0 + factor);
    for (int ox = 0; ox < image.width; ++ox) {
      const int x0 = ox * factor, x1 = std::min(page.width, x0 + factor);
      int ink = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink += page.at(x, y) ? 1 : 0;
      const int dots = (y1 - y0) * (x1 - x0);
      // Rounded to the nearest level: 4 black dots of 9 give 255 - 1024 / 9 = 142.
      image.pixels[static_cast<std::size_t>(oy) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(ox)] =
          static_cast<std::uint8_t>(255 - (255 * ink + dots / 2) / dots);
    }
  }
  return image;
}

}  // namespace vxhost
