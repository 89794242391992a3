// Pictures of terminal streams: the ReGIS graphics the driver writes drawn
// into a screen image as the terminal shows them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/png_writer.h"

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

struct RegisPicture {
  Screen screen;  // the screen at the end of the stream
  // The last screen that held a drawing: the end screen, or, when the
  // stream ends with an erased screen (as a new frame or the wrap-up leaves
  // it), the screen just before the erase that blanked it.
  Screen shown;
};

// Draw a terminal stream.  Text outside ReGIS, ANSI sequences and ReGIS
// this renderer does not know are skipped.  Until the stream sets its own,
// the addressing is the driver's: x 0 to 799 from the left, y 0 to 479 from
// the bottom.
RegisPicture render_regis(std::string_view stream);

// Lit pixels light on a dark screen.
GreyImage grey_image(const Screen& screen);

}  // namespace vxhost
