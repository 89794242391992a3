// Text and the shading character, drawn with the stroke font.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/screen/terminal_state.h"

namespace vxhost {

using namespace vt;

// Builds the mask that shade_on() tiles over a fill. It is kept until another character is asked
// for, and is drawn in a local copy first, so st_ does not hold a half-drawn one.
void TerminalScreen::Impl::set_shade_character(unsigned char c) {
  if (st_.shade_mask.character == c) return;
  CellMask mask;
  mask.character = c;
  for (const auto& stroke : glyph_strokes(c)) {
    for (std::size_t k = 0; k < stroke.size(); ++k) {
      const GlyphPoint a = stroke[k], b = k + 1 < stroke.size() ? stroke[k + 1] : stroke[k];
      const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
      for (int t = 0; t <= steps; ++t) {
        // Integer steps along the longer axis: from (0,0) to (3,5) there are 5, and step 2 gives
        // (1,2). A dot has none, so it must skip the division.
        const int x = steps == 0 ? a.x : a.x + (b.x - a.x) * t / steps;
        const int y = steps == 0 ? a.y : a.y + (b.y - a.y) * t / steps;
        if (x >= 0 && y >= 0 && x < glyph_cell_width && y < glyph_cell_height)
          mask.on[static_cast<std::size_t>(y * glyph_cell_width + x)] = 1;
      }
    }
  }
  st_.shade_mask = std::move(mask);
}

// Each character's cell hangs from the current position to the right and
// down; the position then moves one cell along the string direction.
void TerminalScreen::Impl::draw_text(const std::string& text) {
  const double sx = st_.text_size == 0 ? 1.0 : st_.text_size;
  // Size 0 keeps the full width but two thirds of the height: a 15-row cell takes 10 pixels.
  const double sy = st_.text_size == 0 ? 2.0 / 3.0 : st_.text_size;
  const double ca = std::cos(st_.character_direction * pi / 180), sa = std::sin(st_.character_direction * pi / 180);
  const int pen = std::max(1, st_.text_size / 2);
  for (const char ch : text) {
    const Point origin = to_pixel(st_.position);
    for (const auto& stroke : glyph_strokes(static_cast<unsigned char>(ch))) {
      // Pixel rows grow downward, hence the signs: at 90 degrees the glyph's rightward axis points
      // up the screen.
      auto place = [&](GlyphPoint g) {
        const double dx = g.x * sx, dy = g.y * sy;
        return Point{origin.x + dx * ca + dy * sa, origin.y - dx * sa + dy * ca};
      };
      for (std::size_t k = 0; k < stroke.size(); ++k) {
        const Point a = place(stroke[k]), b = place(k + 1 < stroke.size() ? stroke[k + 1] : stroke[k]);
        raster_line(a, b, [&](int x, int y) {
          for (int py = 0; py < pen; ++py)
            for (int px = 0; px < pen; ++px) write_pixel(x + px, y + py, true);
        });
      }
    }
    // The advance is in pixels, so dividing by the scales turns it back into addressing units,
    // undoing to_pixel(). Sizes 0 and 1 advance equally.
    const double advance = glyph_cell_width * sx;
    const double sd = st_.string_direction * pi / 180;
    st_.position.x += advance * std::cos(sd) / scale_x();
    st_.position.y -= advance * std::sin(sd) / scale_y();
  }
}

}  // namespace vxhost
