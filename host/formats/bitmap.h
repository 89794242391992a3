// One-bit screens: the pixels a terminal lights, and the grey picture made
// of them for a PNG file or a sixel image.
#pragma once

#include <cstdint>
#include <vector>

#include "host/formats/png_writer.h"

namespace vxhost {

// The graphics screen, one byte a pixel (1 lit), rows from the top.  It is
// 800 by 480 pixels, or 768 by 480 under an addressing 768 units across.
struct Screen {
  int width = 800;
  int height = 480;
  std::vector<std::uint8_t> lit = std::vector<std::uint8_t>(800 * 480, 0);
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
  }
  bool blank() const;
};

// Lit pixels light on a dark screen.
GreyImage grey_image(const Screen& screen);

// The grey levels of grey_image.
constexpr std::uint8_t lit_grey = 0xf0;
constexpr std::uint8_t dark_grey = 0x10;

}  // namespace vxhost
