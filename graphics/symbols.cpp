// The plotting-symbol rule shared by the terminal and the printer back-ends:
// eight shapes around a point, combined into 19 symbols, each shape drawn
// as an outline through the device's polyline or filled as its polygon.
#include "graphics/draw.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/bgrp.h"
#include "core/counts.h"

namespace vx {

namespace {

// Where a vertex lies from the point along one axis: a half size (R) or a
// quarter size (H) to either side, or on the point.
enum class At : unsigned char { MinusR, MinusH, Zero, PlusH, PlusR };

struct Vertex {
  At x, y;
};

struct Shape {
  int count;         // vertices, the closing one included
  bool two_strokes;  // drawn as two separate strokes of two vertices
  bool chained;      // offsets built up step by step (the octagon)
  std::array<Vertex, 9> v;
};

using enum At;

constexpr std::array<Shape, 8> kShapes{{
    // 1: square
    {5, false, false, {{{MinusR, PlusR}, {PlusR, PlusR}, {PlusR, MinusR}, {MinusR, MinusR},
                        {MinusR, PlusR}}}},
    // 2: octagon
    {9, false, true, {{{MinusH, PlusR}, {PlusH, PlusR}, {PlusR, PlusH}, {PlusR, MinusH},
                       {PlusH, MinusR}, {MinusH, MinusR}, {MinusR, MinusH}, {MinusR, PlusH},
                       {MinusH, PlusR}}}},
    // 3: triangle, apex up
    {4, false, false, {{{Zero, PlusR}, {PlusR, MinusR}, {MinusR, MinusR}, {Zero, PlusR}}}},
    // 4: plus
    {4, true, false, {{{PlusR, Zero}, {MinusR, Zero}, {Zero, PlusR}, {Zero, MinusR}}}},
    // 5: diagonal cross
    {4, true, false, {{{MinusR, PlusR}, {PlusR, MinusR}, {MinusR, MinusR}, {PlusR, PlusR}}}},
    // 6: diamond
    {5, false, false, {{{Zero, PlusR}, {PlusR, Zero}, {Zero, MinusR}, {MinusR, Zero},
                        {Zero, PlusR}}}},
    // 7: triangle, apex down
    {4, false, false, {{{MinusR, PlusR}, {PlusR, PlusR}, {Zero, MinusR}, {MinusR, PlusR}}}},
    // 8: square with an inscribed triangle
    {7, false, false, {{{MinusR, MinusR}, {MinusR, PlusR}, {PlusR, PlusR}, {PlusR, MinusR},
                        {MinusR, MinusR}, {Zero, PlusR}, {PlusR, MinusR}}}},
}};

// Each symbol is one or two shapes (1-based shape numbers); a negative
// number fills the shape instead of outlining it, 0 is no second shape.
struct Symbol {
  int first, second;
};

constexpr std::array<Symbol, 19> kSymbols{{
    {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},
    {1, 5},  {4, 5},  {4, 6},  {2, 4},  {3, 7},  {1, 4},  {2, 5},
    {8, 0},  {-1, 0}, {-2, 0}, {-3, 0}, {-6, 0},
}};

// The five positions along each axis for one shape around (x0, y0).
struct Levels {
  std::array<float, 5> x, y;
  float at_x(At a) const { return x[static_cast<std::size_t>(a)]; }
  float at_y(At a) const { return y[static_cast<std::size_t>(a)]; }
};

struct HalfSizes {
  float rx, ry, hx, hy;
};

Levels levels(const Shape& shape, float x0, float y0, const HalfSizes& h) {
  if (!shape.chained)
    return {{x0 - h.rx, x0 - h.hx, x0, x0 + h.hx, x0 + h.rx},
            {y0 - h.ry, y0 - h.hy, y0, y0 + h.hy, y0 + h.ry}};
  // The octagon's positions are built up one step at a time, each from the
  // previous one, not each from the point.
  const float left = x0 - h.hx;
  const float right = x0 + h.hx;
  const float top = y0 + h.ry;
  const float upper = top - h.hy;
  const float lower = upper - h.ry;
  const float bottom = lower - h.hy;
  return {{left - h.hx, left, x0, right, right + h.hx}, {bottom, lower, y0, upper, top}};
}

}  // namespace

void mark_symbols(Device& dev, const PathView& path, int s, const SymbolStyle& style) {
  if (s < 0 || s > 18) return;
  const std::span<const float> x = path.x, y = path.y;
  const int n = path.n;
  const float size = bgrp(bg_symbol_size) > 0.0f ? bgrp(bg_symbol_size) : style.default_size;
  HalfSizes h;
  h.rx = size / (2.0f * bgrp(bg_x_inches_per_unit));
  h.ry = size / (2.0f * bgrp(bg_y_inches_per_unit));
  h.hx = h.rx / 2.0f;
  h.hy = h.ry / 2.0f;

  const auto points = static_cast<std::size_t>(count_within(n, {x.size(), y.size()}));
  const Symbol& symbol = kSymbols[static_cast<std::size_t>(s)];
  std::array<float, 9> bx{}, by{};
  for (std::size_t k = 0; k < points; ++k) {
    for (const int code : {symbol.first, symbol.second}) {
      if (code == 0) break;
      const Shape& shape = kShapes[static_cast<std::size_t>((code < 0 ? -code : code) - 1)];
      const Levels at = levels(shape, x[k], y[k], h);
      for (int i = 0; i < shape.count; ++i) {
        bx[static_cast<std::size_t>(i)] = at.at_x(shape.v[static_cast<std::size_t>(i)].x);
        by[static_cast<std::size_t>(i)] = at.at_y(shape.v[static_cast<std::size_t>(i)].y);
      }
      const std::span<const float> sx(bx), sy(by);
      const auto outline = [&](std::span<const float> ox, std::span<const float> oy) {
        dev.lines({ox, oy, static_cast<int>(ox.size())});
        if (style.marks_drawn) bgrp(bg_drawn) = 1.0f;
      };
      if (code < 0) {
        dev.polygon({sx.first(shape.count - 1), sy.first(shape.count - 1), shape.count - 1});
        if (style.marks_drawn) bgrp(bg_drawn) = 1.0f;
      } else if (shape.two_strokes) {
        outline(sx.first(2), sy.first(2));
        outline(sx.subspan(2, 2), sy.subspan(2, 2));
      } else {
        outline(sx.first(shape.count), sy.first(shape.count));
      }
    }
  }
}

}  // namespace vx
