// The character cells of the terminal's text screen: 80 columns by 24 lines
// of cells 10 pixels wide and 20 high, which fill the 800 by 480 screen.
#pragma once

#include <cstdint>
#include <vector>

namespace vxhost {

constexpr int text_columns = 80;
constexpr int text_lines = 24;
constexpr int text_cell_width = 10;
constexpr int text_cell_height = 20;

// One character as lit pixels of its cell, rows from the top.
struct CellGlyph {
  std::vector<std::uint8_t> on = std::vector<std::uint8_t>(text_cell_width * text_cell_height, 0);
  bool at(int x, int y) const { return on[static_cast<std::size_t>(y * text_cell_width + x)] != 0; }
};

// The glyph of a character: the stroke font's design drawn into the cell
// with strokes two pixels wide.  The space is empty; characters outside the
// printable ASCII range are boxes.
const CellGlyph& cell_glyph(unsigned char c);

}  // namespace vxhost
