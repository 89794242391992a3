// Lines and filled polygons in the LaserJet page bitmap: dash patterns, the
// line walk, the halftones and the scan conversion of polygons.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "laserjet/page.h"

namespace vx {

// Moves and lines in device coordinates.
void hplj_zseekz(float x, float y);
void hplj_zlinez(float x, float y);

// Line types 0..8 after the mapping of other values; resets the pattern position.
void lj_set_line_type(int lt);
int lj_map_line_type(int lt);
// One dot wide, both ends included, dashed by the current pattern (or
// erasing when the colour copy is 0).
void lj_draw_line(int x0, int y0, int x1, int y1);

// A 16 by 16 halftone tile: bit (X mod 16)*16 + (Y mod 16), least
// significant bit first within each byte.
using HalftoneTile = std::array<std::uint8_t, 32>;
inline constexpr int kHalftoneCount = 17;
const HalftoneTile& lj_halftone(int k);
bool lj_halftone_ink(const HalftoneTile& tile, int x, int y);
// The halftone number chosen by a colour number.
int lj_colour_halftone(float colour);

struct LjPolygon {
  int n = 0;
  std::span<const Dot> v;
};

void ras_FillPolygon(const LjPolygon& polygon, const HalftoneTile& pattern);
// The steps of the fill, exposed for tests: build the edge table, then for
// each scanline update the active edges and fill the spans.
bool lj_build_edges(const LjPolygon& polygon);
bool lj_update_active(int y);
void lj_fill_scanline(int y, const HalftoneTile& pattern);

// Limit a polygon to the edge table's scanlines: the parts outside are cut
// off at Y = 0 and Y = 4095.
void lj_clip_to_scanlines(std::span<const Dot> in, std::vector<Dot>& out);

}  // namespace vx
