// The built-in character set of the terminal pictures: each printable
// character as strokes in a cell 9 units wide and 15 high.
#pragma once

#include <vector>

namespace vxhost {

constexpr int glyph_cell_width = 9;
constexpr int glyph_cell_height = 15;

// A point of a glyph in its cell: x from the left, y down from the top.
struct GlyphPoint {
  int x = 0;
  int y = 0;
};

// Polylines of the glyph; a polyline of one point is a dot.  A character
// outside the printable ASCII range is drawn as a box.
std::vector<std::vector<GlyphPoint>> glyph_strokes(unsigned char c);

}  // namespace vxhost
