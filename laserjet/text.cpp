// LaserJet text: strings and single characters drawn with the stroke font,
// and the style of the plotting symbols.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/bgrp.h"
#include "core/transform.h"
#include "graphics/draw.h"
#include "graphics/graphics.h"
#include "graphics/units.h"
#include "laserjet/device.h"
#include "laserjet/laserjet.h"
#include "laserjet/raster.h"
#include "laserjet/stroke_font.h"

namespace vx {

namespace {

// Sine and cosine of an angle, each multiplied by the glyph unit size in dots.
struct Rotation {
  float s = 0.0f, c = 0.0f;
};

Rotation rotation(float degrees) {
  double sn = 0.0, cs = 1.0;
  if (degrees == 90.0f) {
    sn = 1.0;
    cs = 0.0;
  } else if (degrees != 0.0f) {
    const float radians = degrees * 0.017453f;
    sn = std::sin(static_cast<double>(radians));
    cs = std::cos(static_cast<double>(radians));
  }
  const float size = bgrp(bg_cex) * lj.char_height / kGlyphUnitsPerHeight;
  return {static_cast<float>(sn * size), static_cast<float>(cs * size)};
}

// Positions are summed in a wide type and held to the range the line walk
// takes, so that absurd sizes cannot overflow.
int to_dot(long long v) {
  constexpr long long kLimit = 1LL << 28;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

void draw_glyph(const Glyph& g, long long x0, long long y0, const Rotation& r) {
  bool pen_down = false;
  int px = 0, py = 0;
  for (int i = 0; i < g.n; ++i) {
    const int gx = g.points[static_cast<std::size_t>(2 * i)];
    const int gy = g.points[static_cast<std::size_t>(2 * i + 1)];
    if (gx == kGlyphPenLift && gy == kGlyphPenLift) {
      pen_down = false;
      continue;
    }
    const int x =
        to_dot(x0 + lj_trunc(static_cast<float>(gx) * r.c - static_cast<float>(gy) * r.s));
    const int y =
        to_dot(y0 - lj_trunc(static_cast<float>(gx) * r.s + static_cast<float>(gy) * r.c));
    if (pen_down) lj_draw_line(px, py, x, y);
    px = x;
    py = y;
    pen_down = true;
  }
}

// Text is drawn solid; the line type in the block comes back afterwards.
void text_line_type_begin() {
  if (bgrp(bg_line_type) != 1.0f) lj_set_line_type(1);
}

void text_line_type_end() {
  if (bgrp(bg_line_type) != 1.0f) lj_set_line_type(lj_trunc(bgrp(bg_line_type)));
}

}  // namespace

void hplj_ztextz(float x, float y, const char* text, int n, float adj) {
  // An empty text draws nothing; the page drawn so far is kept.
  if (n < 1) {
    zerrpz("ztextz", "Number of characters not positive");
    return;
  }
  text_line_type_begin();
  std::string s;
  if (text != nullptr) {
    for (int i = 0; i < n && text[i] != '\0'; ++i) s.push_back(text[i]);
  }
  if (!s.empty()) {
    const int w = lj_string_width(s.c_str());
    hplj_zseekz(wide_device_x(x), wide_device_y(y));
    const Rotation r = rotation(bgrp(bg_string_angle));
    long long x0 = static_cast<long long>(lj.cur_x) - round_away(r.c * adj * static_cast<float>(w));
    long long y0 = static_cast<long long>(lj.cur_y) + round_away(r.s * adj * static_cast<float>(w));
    for (char ch : s) {
      const Glyph g = lj_glyph(static_cast<unsigned char>(ch));
      x0 += round_away(static_cast<float>(-g.left) * r.c);
      y0 -= round_away(static_cast<float>(-g.left) * r.s);
      draw_glyph(g, x0, y0, r);
      x0 += round_away(static_cast<float>(g.right) * r.c);
      y0 -= round_away(static_cast<float>(g.right) * r.s);
    }
  }
  text_line_type_end();
}

void hplj_zptchz(char ch, float angle) {
  text_line_type_begin();
  draw_glyph(lj_glyph(static_cast<unsigned char>(ch)), lj.cur_x, lj.cur_y, rotation(angle));
  text_line_type_end();
}

SymbolStyle lj_symbol_style() {
  // Twice the terminal's symbol, independent of the character expansion.
  return {2.0f * kSymbolHeights * bgrp(bg_char_height_in) / (bgrp(bg_cex) / bgrp(bg_cex_base)),
          false};
}

}  // namespace vx
