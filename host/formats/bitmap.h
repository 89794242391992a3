// Terminal screens: the colour-map register each pixel was written with,
// the grey level each register shows, and the grey picture made of them for
// a PNG file or a sixel image.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/formats/png_writer.h"

namespace vxhost {

// The grey levels of the darkest and the lightest register of a screen:
// the map's 0 % and 100 % intensity.
constexpr std::uint8_t dark_grey = 0x10;
constexpr std::uint8_t lit_grey = 0xf0;

// The grey level of a map intensity in percent (held to 0 to 100).
constexpr std::uint8_t intensity_level(double percent) {
  const double p = !(percent > 0) ? 0 : percent > 100 ? 100 : percent;
  return static_cast<std::uint8_t>(dark_grey + static_cast<int>(p * (lit_grey - dark_grey) / 100 + 0.5));
}

// The terminal's colour map has four registers, one for each value the two
// planes of its bitmap hold at a pixel.
inline constexpr int screen_registers = 4;
// Two more pixel values for marks drawn over a picture (invert), whatever
// the map holds: pure white and pure black.
inline constexpr std::uint8_t mark_white = 4;
inline constexpr std::uint8_t mark_black = 5;

// The graphics screen, one register a pixel, rows from the top.  It is 800
// by 480 pixels, or 768 by 480 under an addressing 768 units across.  A
// pixel shows the grey level of its register; the screen was last erased to
// the background register.
struct Screen {
  int width = 800;
  int height = 480;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(800 * 480, 0);
  // The level of each register, then of the two marks.  The registers start
  // as the terminal's: black, dark grey, light grey, white.
  std::array<std::uint8_t, 6> levels = {intensity_level(0), intensity_level(33), intensity_level(67),
                                        intensity_level(100), 0xff, 0x00};
  std::uint8_t background = 0;

  std::uint8_t pixel(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  // Something other than the background is drawn at (x, y) (false outside).
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && pixel(x, y) != background;
  }
  bool blank() const;
  // Mark (x, y) in the register whose level is farthest from the pixel's
  // own, or, when no register differs enough from it, in white or black;
  // nothing outside the screen.  A cross-hair drawn so stays visible on any
  // picture and any map.
  void invert(int x, int y);
  bool operator==(const Screen&) const = default;
};

// Each pixel at its register's level.
GreyImage grey_image(const Screen& screen);

}  // namespace vxhost
