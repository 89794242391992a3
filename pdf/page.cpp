/*
 * Turns drawing requests into a page's compressed content. pdf_begin_request starts a page if one
 * is pending, then writes only the clip, dash, width and colour that differ from what the content
 * last set. Drawing code appends through pdf_content or a StepWriter, and pdf_end_page writes the
 * stream and the page object. PdfPage mirrors the graphics state of the content, so an operator
 * that changes that state needs the matching update there.
 */
#include "pdf/page.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/bgrp.h"
#include "core/diag.h"
#include "core/truncate.h"
#include "pdf/document.h"
#include "pdf/syntax.h"
#include "printer/style.h"

namespace vx {

namespace {

// The box comes as two corners but the re operator takes a corner and a size: 10 20 110 70 is
// written as "10 20 100 50".
void put_box(std::string& out, const std::array<double, 4>& b) {
  append_decimal(out, b[0]);
  out += ' ';
  append_decimal(out, b[1]);
  out += ' ';
  append_decimal(out, b[2] - b[0]);
  out += ' ';
  append_decimal(out, b[3] - b[1]);
}

void put_colour(std::string& out, Rgb c) {
  for (const double v : {c.r, c.g, c.b}) {
    append_decimal(out, v);
    out += ' ';
  }
}

// The figure's size in raster units along its own axes, from the region
// on the page (as the prolog computes it).
std::array<double, 2> figure_size(const PageFrame& f) {
  const auto& r = f.region;
  const double per_point = static_cast<double>(f.rasters) / 72.0;
  // In landscape the figure's x axis runs along the page's vertical side, so the extents swap. At
  // 300 rasters an inch, 144 points give 600 units.
  const double w = (f.landscape ? r[3] - r[1] : r[2] - r[0]) * per_point;
  const double h = (f.landscape ? r[2] - r[0] : r[3] - r[1]) * per_point;
  return {w, h};
}

void begin_page(PdfState& s) {
  PdfPage& page = s.page;
  const PageFrame& frame = s.doc.frame;
  page.deflated.restart();
  page.fonts = {};
  page.images.clear();
  // The content begins with default graphics state, so what was written on the last page is
  // forgotten and write_state sets everything anew.
  page.clip_known = false;
  page.written = {};
  page.path_open = false;
  page.pen_known = false;
  std::string t = "q ";
  const Affine m = page_transform(frame);
  for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    append_decimal(t, v);
    t += ' ';
  }
  t += "cm\n";
  const PageStyle style = host_page_style(frame.point_size);
  if (const std::optional<Rgb> back = style.background_fill()) {
    // Painted before any clip is set, so the fill reaches the whole figure.
    const auto size = figure_size(frame);
    put_colour(t, *back);
    t += "rg 0 0 ";
    append_decimal(t, size[0]);
    t += ' ';
    append_decimal(t, size[1]);
    t += " re f\n";
  }
  pdf_content(page, t);
  page.open = true;
  s.doc.page_pending = false;
}

void write_state(PdfState& s) {
  PdfPage& page = s.page;
  const PageFrame& frame = s.doc.frame;
  const std::array<double, 4> clip = clip_box(frame, current_clip_settings());
  std::string t;
  if (!page.clip_known || clip != page.clip) {
    // The open path belongs under the old clip, and Q may not stand inside a path.
    pdf_end_path(s);
    // A PDF clip can only shrink, so a new one needs a return to the page's outer state. That Q
    // also undoes dash, width and colour, hence known is cleared below.
    t += page.clip_known ? "Q q " : "q ";
    put_box(t, clip);
    t += " re W n\n";
    page.clip = clip;
    page.clip_known = true;
    page.written.known = false;
  }
  WrittenState& w = page.written;
  const double per_inch = static_cast<double>(frame.rasters);
  const float lt = bgrp(bg_line_type), lw = bgrp(bg_line_width), col = bgrp(bg_colour);
  // NaN counts as equal to NaN; otherwise such a parameter would be rewritten, and the path
  // broken, at every request.
  const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  const bool dash = !w.known || !same(w.line_type, lt);
  const bool width = !w.known || !same(w.line_width, lw);
  const bool colour = !w.known || !same(w.colour, col);
  // S strokes the whole path with the state then in force, so it must reach the content before the
  // changes still held in t.
  if ((dash || width || colour) && page.path_open) {
    pdf_end_path(s);
  }
  if (dash) {
    t += '[';
    for (const double len : dash_pattern(lt)) {
      append_decimal(t, len * per_inch);
      t += ' ';
    }
    t += "] 0 d\n";
  }
  if (width) {
    append_decimal(t, line_width(lw) * per_inch);
    t += " w\n";
  }
  if (colour) {
    const Rgb c = host_page_style(frame.point_size).colour(col);
    put_colour(t, c);
    t += "RG ";
    put_colour(t, c);
    t += "rg\n";
  }
  w = {true, lt, lw, col};
  if (!t.empty()) pdf_content(page, t);
}

}  // namespace

// Returns the place after the last digit. For 1234 the quotients 1, 12, 123 and 1234, each modulo
// 10, give the digits.
char* StepWriter::put(char* at, long v) {
  if (v >= 0 && v < 10000) {
    // The usual raster coordinate: up to four digits, written directly.
    if (v >= 1000) *at++ = static_cast<char>('0' + v / 1000);
    if (v >= 100) *at++ = static_cast<char>('0' + v / 100 % 10);
    if (v >= 10) *at++ = static_cast<char>('0' + v / 10 % 10);
    *at++ = static_cast<char>('0' + v % 10);
    return at;
  }
  // 21 characters hold a sign and the 19 digits of a 64-bit value; kLongestStep reserves that
  // twice.
  return std::to_chars(at, at + 21, v).ptr;
}

void StepWriter::text(std::string_view t) {
  // Buffered steps go first, to keep the drawing order.
  flush();
  pdf_content(page_, t);
}

void StepWriter::flush() {
  if (used_ == 0) return;
  pdf_content(page_, std::string_view(buffer_, used_));
  used_ = 0;
}

void pdf_begin_request(PdfState& s) {
  if (s.doc.page_pending) begin_page(s);
  write_state(s);
}

void pdf_content(PdfPage& page, std::string_view bytes) {
  guard_memory([&] { page.deflated.add(bytes); });
}

void pdf_end_path(PdfState& s) {
  PdfPage& page = s.page;
  if (!page.path_open) return;
  pdf_content(page, "S\n");
  page.path_open = false;
  // S leaves no current point, so the pen's place no longer holds.
  page.pen_known = false;
}

void pdf_end_page(PdfState& s) {
  PdfPage& page = s.page;
  PdfDocument& doc = s.doc;
  if (!page.open) return;
  pdf_end_path(s);
  // One Q for begin_page's q, another if write_state opened a clip level.
  pdf_content(page, page.clip_known ? "Q Q\n" : "Q\n");
  const std::string stream = guard_memory([&] { return page.deflated.finish(); });
  const int contents = pdf_new_object(doc);
  pdf_stream_object(doc, contents, {}, stream);
  std::string d = "<< /Type /Page /Parent ";
  append_integer(d, doc.pages);
  d += " 0 R /MediaBox [";
  for (const float v : doc.frame.media) {
    d += ' ';
    append_decimal(d, v);
  }
  d += " ] /Resources << /ProcSet [/PDF /Text /ImageC /ImageI]";
  bool any_font = false;
  for (int f = 0; f < kStandardFonts; ++f) {
    if (!page.fonts[static_cast<std::size_t>(f)]) continue;
    d += any_font ? " " : " /Font << ";
    any_font = true;
    d += "/F";
    append_integer(d, f);
    d += ' ';
    append_integer(d, pdf_font_object(doc, static_cast<StandardFont>(f)));
    d += " 0 R";
  }
  if (any_font) d += " >>";
  if (!page.images.empty()) {
    d += " /XObject <<";
    for (const int im : page.images) {
      d += " /Im";
      // The object number doubles as the resource name, matching the /Im name pdf_draw_image
      // paints with.
      append_integer(d, im);
      d += ' ';
      append_integer(d, im);
      d += " 0 R";
    }
    d += " >>";
  }
  d += " >> /Contents ";
  append_integer(d, contents);
  d += " 0 R >>";
  const int page_object = pdf_new_object(doc);
  pdf_object(doc, page_object, d);
  doc.kids.push_back(page_object);
  page.open = false;
  page.images.clear();
  doc.page_pending = true;
}

}  // namespace vx
