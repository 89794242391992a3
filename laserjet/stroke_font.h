// The LaserJet stroke font, string layout, single characters and the
// points' symbols.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/draw.h"

namespace vx {

// Glyph units: capitals stand on gy = -9 and reach gy = 12; 28 units make
// one character height.  The point pair (31, 31) lifts the pen.
inline constexpr int kGlyphPenLift = 31;
inline constexpr int kGlyphUnitsPerHeight = 28;

struct Glyph {
  int n = 0;                            // number of points, pen lifts included
  int left = 0;                         // the pen advances by -left before the glyph
  int right = 0;                        // and by right after it
  std::span<const std::int8_t> points;  // n (gx, gy) pairs, y upward
};

// The glyph of a code taken as a signed byte: codes 32..127 have their own,
// every other code the default glyph.
Glyph lj_glyph(int code);

// Sum of (right - left) over the characters of a NUL-terminated text.
int lj_string_width(const char* text);

// Draw the character *ch at the current point, turned by angle degrees.
void hplj_zptchz(char ch, float angle);

// The size of the plotting symbols that points are marked with, which are
// drawn with the page's polyline and polygon.
SymbolStyle lj_symbol_style();

}  // namespace vx
