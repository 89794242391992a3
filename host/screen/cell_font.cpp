/*
 * Turns stroke outlines into dot-matrix glyphs for the text screen. A lookup reaches a table of
 * 256 glyphs, filled during the first call, for which each stroke is scaled to the text cell and
 * stepped along pixel by pixel. Later calls only index that table.
 */
#include "host/screen/cell_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "host/screen/stroke_font.h"

namespace vxhost {

namespace {

// Stroke cell (9 by 15) to text cell (10 by 20): columns as they are, rows
// one and a half times apart so the capitals stand 16 pixels high.
double cell_x(int x) { return x; }
// Stroke rows 1 and 11 land on pixel rows 1 and 16, a span of sixteen.
double cell_y(int y) { return y * 1.5 - 0.5; }

CellGlyph draw_glyph(unsigned char c) {
  CellGlyph g;
  auto plot = [&](int x, int y) {
    for (int px = x; px <= x + 1; ++px)
      if (px >= 0 && y >= 0 && px < text_cell_width && y < text_cell_height)
        g.on[static_cast<std::size_t>(y * text_cell_width + px)] = 1;
  };
  for (const auto& stroke : glyph_strokes(c)) {
    for (std::size_t k = 0; k < stroke.size(); ++k) {
      const GlyphPoint a = stroke[k], b = k + 1 < stroke.size() ? stroke[k + 1] : stroke[k];
      const double ax = cell_x(a.x), ay = cell_y(a.y), bx = cell_x(b.x), by = cell_y(b.y);
      // At least one step, so that a dot, whose ends coincide, does not divide by zero below.
      const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)))));
      for (int t = 0; t <= steps; ++t) {
        const double f = static_cast<double>(t) / steps;
        plot(static_cast<int>(std::lround(ax + (bx - ax) * f)), static_cast<int>(std::lround(ay + (by - ay) * f)));
      }
    }
  }
  return g;
}

}  // namespace

const CellGlyph& cell_glyph(unsigned char c) {
  static const std::array<CellGlyph, 256> glyphs = [] {
    std::array<CellGlyph, 256> all;
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = draw_glyph(static_cast<unsigned char>(i));
    return all;
  }();
  return glyphs[c];
}

}  // namespace vxhost
