#include "svg/marks.h"

#include <cmath>
#include <string>
#include <string_view>

#include "core/bgrp.h"
#include "core/counts.h"
#include "core/transform.h"
#include "graphics/draw.h"
#include "svg/xml_text.h"

namespace vx::svg {

namespace {

// The attributes of text in the current font, size (raster units) and
// colour: a glyph's own y runs down, so text is turned upright by its
// transform.
void append_font(std::string& t, const SvgState& s, const SvgFont& font, double size) {
  t += " font-family=\"";
  t += font.family;  // letters, digits, blanks and quotes alone
  t += "\" font-size=\"";
  append_decimal(t, size);
  t += '"';
  if (font.bold) t += " font-weight=\"bold\"";
  if (font.italic) t += " font-style=\"italic\"";
  t += " fill=\"";
  append_colour(t, s.style.colour(bgrp(bg_colour)));
  t += "\" stroke=\"none\"";
}

// The transform that puts a glyph's origin at the raster point, turned by
// angle degrees counter-clockwise.
void append_placement(std::string& t, SvgPoint at, double angle) {
  t += " transform=\"translate(";
  append_integer(t, at.x);
  t += ' ';
  append_integer(t, at.y);
  t += ')';
  if (angle != 0 && std::isfinite(angle)) {
    t += " rotate(";
    append_decimal(t, std::fmod(angle, 360.0));
    t += ')';
  }
  t += " scale(1 -1)\"";
}

// The font size of the current expansion in raster units.
double font_height(const SvgState& s) {
  return s.style.font_size(bgrp(bg_cex)) * static_cast<double>(s.frame.rasters) / 72.0;
}

// Characters the page shows of a string (those append_escaped keeps).
int shown_characters(std::string_view bytes) {
  int n = 0;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 0x20 && c < 0x7f) || c >= 0xa0) ++n;
  }
  return n;
}

}  // namespace

void text(SvgState& s, const TextView& t) {
  if (!(bgrp(bg_cex) > 0)) return;
  prepare(s);
  end_path(s);
  const int n = t.n < 0 ? 0 : t.n;
  const std::string_view bytes(t.text, static_cast<std::size_t>(n));
  const SvgPoint at = raster_of(s, wide_device_x(t.x), wide_device_y(t.y));
  const SvgFont font = svg_font(s.style.font(bgrp(bg_font)));
  const double size = font_height(s);
  // SVG anchors a string at its start, middle or end; an adjustment
  // between them is the nearest anchor moved by the string's width as the
  // font's average character gives it.
  const double adj = static_cast<double>(t.adj);
  const double anchor = !(adj > 0.25) ? 0 : adj < 0.75 ? 0.5 : 1;
  const double width = shown_characters(bytes) * font.average_width * size;
  const double along = adj == anchor ? 0 : (anchor - adj) * width;
  const TextOffset offset = text_offset(0, 0, size);
  std::string& e = s.text;
  e.clear();
  e += "<text xml:space=\"preserve\"";
  append_placement(e, at, bgrp(bg_string_angle));
  if (along != 0) {
    e += " x=\"";
    append_decimal(e, along);
    e += '"';
  }
  e += " y=\"";
  append_decimal(e, -offset.across);
  e += '"';
  if (anchor != 0) e += anchor == 1 ? " text-anchor=\"end\"" : " text-anchor=\"middle\"";
  append_font(e, s, font, size);
  e += '>';
  append_escaped(e, bytes);
  e += "</text>\n";
  put(s, e);
  set_text_end(t.x, t.y, n, t.adj, Precision::Wide);
}

void mark_with_character(SvgState& s, const PathView& path) {
  prepare(s);
  end_path(s);
  const int n = count_within(path.n, {path.x.size(), path.y.size()});
  const PlotMark mark = plot_mark(bgrp(bg_plot_char));
  const double per_inch = static_cast<double>(s.frame.rasters);
  const double size = font_height(s);
  const double angle = bgrp(bg_char_angle);
  std::string& e = s.text;
  // The marks share one group of their look; each is placed by itself.
  e.clear();
  if (mark.dot) {
    e += "<g fill=\"";
    append_colour(e, s.style.colour(bgrp(bg_colour)));
    e += "\" stroke=\"none\">\n";
  } else {
    e += "<g text-anchor=\"middle\"";
    append_font(e, s, svg_font(s.style.font(bgrp(bg_font))), size);
    e += ">\n";
  }
  put(s, e);
  std::string glyph;
  append_escaped(glyph, std::string_view(reinterpret_cast<const char*>(&mark.code), 1));
  std::string radius;
  append_decimal(radius, std::fabs(dot_radius(bgrp(bg_line_width)) * per_inch));
  std::string baseline;
  append_decimal(baseline, -text_offset(0, 0, size).across);
  SvgPoint last;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const SvgPoint at = raster_of(s, wide_device_x(path.x[k]), wide_device_y(path.y[k]));
    // A point where the one before was marked is not marked again.
    if (i > 0 && at == last) continue;
    last = at;
    e.clear();
    if (mark.dot) {
      e += "<circle cx=\"";
      append_integer(e, at.x);
      e += "\" cy=\"";
      append_integer(e, at.y);
      e += "\" r=\"";
      e += radius;
      e += "\"/>\n";
    } else if (!glyph.empty()) {
      e += "<text";
      append_placement(e, at, angle);
      e += " y=\"";
      e += baseline;
      e += "\">";
      e += glyph;
      e += "</text>\n";
    }
    put(s, e);
  }
  put(s, "</g>\n");
}

}  // namespace vx::svg
