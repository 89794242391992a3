// The PDF device: each request drawn into the page content as the
// PostScript page body of the same request draws it, in raster units from
// the figure's lower left corner.
#include "pdf/device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "core/bgrp.h"
#include "core/counts.h"
#include "core/saved_params.h"
#include "core/transform.h"
#include "graphics/draw.h"
#include "pdf/document.h"
#include "pdf/image.h"
#include "pdf/page.h"
#include "pdf/syntax.h"
#include "printer/page_frame.h"
#include "printer/params.h"
#include "printer/style.h"

namespace vx {

namespace {

PdfDevice the_document;

void put_spot(std::string& t, RasterSpot p, const char* op) {
  append_integer(t, p.x);
  t += ' ';
  append_integer(t, p.y);
  t += op;
}

RasterSpot raster_of_user(const PdfState& s, float x, float y) {
  return RasterMap{.frame = s.doc.frame}(x, y);
}

// A polyline (stroked) or a polygon (filled, non-zero winding), a closed
// axis-aligned rectangle as one rectangle.
void draw_path(PdfState& s, const PathView& path, bool fill) {
  pdf_begin_request(s);
  pdf_end_path(s);
  const int n = count_within(path.n, {path.x.size(), path.y.size()});
  const RasterMap raster{.frame = s.doc.frame};
  if (n == 5 || (n == 4 && fill)) {
    std::vector<RasterSpot> corners;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      corners.push_back(raster(path.x[k], path.y[k]));
    }
    if (is_axis_rectangle(corners)) {
      std::string t;
      const long x = std::min(corners[0].x, corners[2].x), y = std::min(corners[0].y, corners[2].y);
      append_integer(t, x);
      t += ' ';
      append_integer(t, y);
      t += ' ';
      append_integer(t, std::labs(corners[0].x - corners[2].x));
      t += ' ';
      append_integer(t, std::labs(corners[0].y - corners[2].y));
      t += fill ? " re f\n" : " re S\n";
      pdf_content(s.page, t);
      return;
    }
  }
  if (n <= 1) return;
  StepWriter out(s.page);
  RasterSpot last = raster(path.x[0], path.y[0]);
  out.step(last, 'm');
  for (int i = 1; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const RasterSpot p = raster(path.x[k], path.y[k]);
    // A step to the same raster unit draws nothing the page can show.
    if (p == last) continue;
    out.step(p, 'l');
    last = p;
  }
  out.text(fill ? "f\n" : "S\n");
}

// The font of the current parameters, named in the page's resources, and
// its size in raster units.
struct CurrentFont {
  StandardFont font;
  double size;
};
CurrentFont current_font(PdfState& s) {
  const PageStyle style = host_page_style(s.doc.frame.point_size);
  const StandardFont f = standard_font(style.font(bgrp(bg_font)));
  s.page.fonts[static_cast<std::size_t>(f)] = true;
  const double size = style.font_size(bgrp(bg_cex)) * static_cast<double>(s.doc.frame.rasters) / 72.0;
  return {f, size};
}

void select_font(std::string& t, const CurrentFont& f) {
  t += "/F";
  append_integer(t, static_cast<int>(f.font));
  t += ' ';
  append_decimal(t, f.size);
  t += " Tf\n";
}

// Text matrix: turned by angle degrees about (x, y), the text starting at
// (along, across) in its own direction.
void text_matrix(std::string& t, double x, double y, double angle, double along, double across) {
  const double a = angle * std::numbers::pi / 180.0;
  const double c = std::cos(a), sn = std::sin(a);
  for (const double v : {c, sn, -sn, c, x + c * along - sn * across, y + sn * along + c * across}) {
    append_decimal(t, v);
    t += ' ';
  }
  t += "Tm ";
}

// A filled circle of radius r about (x, y), of four curves.
void put_circle(std::string& t, double x, double y, double r) {
  constexpr double k = 0.5522847498;
  const double q = r * k;
  const auto pt = [&t](double a, double b) {
    append_decimal(t, a);
    t += ' ';
    append_decimal(t, b);
    t += ' ';
  };
  pt(x + r, y);
  t += "m ";
  pt(x + r, y + q), pt(x + q, y + r), pt(x, y + r);
  t += "c ";
  pt(x - q, y + r), pt(x - r, y + q), pt(x - r, y);
  t += "c ";
  pt(x - r, y - q), pt(x - q, y - r), pt(x, y - r);
  t += "c ";
  pt(x + q, y - r), pt(x + r, y - q), pt(x + r, y);
  t += "c f\n";
}

// Points marked with a character (a dot for "."), centred on each point and
// turned by the character angle.
void mark_with_character(PdfState& s, const PathView& path, int code) {
  const int n = count_within(path.n, {path.x.size(), path.y.size()});
  const PlotMark mark = plot_mark(bgrp(bg_plot_char));
  const double angle = bgrp(bg_char_angle);
  std::string t;
  if (mark.dot) {
    const double r = std::fabs(dot_radius(bgrp(bg_line_width)) * static_cast<double>(s.doc.frame.rasters));
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const RasterSpot p = raster_of_user(s, path.x[k], path.y[k]);
      put_circle(t, static_cast<double>(p.x), static_cast<double>(p.y), r);
      if (t.size() >= 4096) {
        pdf_content(s.page, t);
        t.clear();
      }
    }
    pdf_content(s.page, t);
    return;
  }
  const CurrentFont f = current_font(s);
  const char c = static_cast<char>(code & 0xff);
  const double width = glyph_width(f.font, static_cast<unsigned char>(c)) / 1000.0 * f.size;
  const TextOffset o = text_offset(width, 0.5, f.size);
  std::string glyph;
  pdf_string(glyph, std::string_view(&c, 1));
  glyph += " Tj\n";
  t = "BT\n";
  select_font(t, f);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const RasterSpot p = raster_of_user(s, path.x[k], path.y[k]);
    text_matrix(t, static_cast<double>(p.x), static_cast<double>(p.y), angle, o.along, o.across);
    t += glyph;
    if (t.size() >= 4096) {
      pdf_content(s.page, t);
      t.clear();
    }
  }
  t += "ET\n";
  pdf_content(s.page, t);
}

}  // namespace

Device& pdf_device() { return the_document; }

void PdfDevice::seek(DevicePoint p) {
  PdfState& s = state();
  if (s.doc.page_pending) pdf_begin_request(s);
  const RasterSpot r = pdf_raster_of(s.doc.frame, p.x, p.y);
  if (s.page.pen_known && r == s.page.pen) return;
  std::string t;
  put_spot(t, r, " m\n");
  pdf_content(s.page, t);
  s.page.path_open = true;
  s.page.pen_known = true;
  s.page.pen = r;
}

void PdfDevice::line(DevicePoint p) {
  PdfState& s = state();
  if (s.doc.page_pending) pdf_begin_request(s);
  const RasterSpot r = pdf_raster_of(s.doc.frame, p.x, p.y);
  std::string t;
  if (!s.page.pen_known) {
    // A line with no move before it starts where the pen is taken to be.
    put_spot(t, r, " m\n");
  } else if (r == s.page.pen) {
    return;
  }
  put_spot(t, r, " l\n");
  pdf_content(s.page, t);
  s.page.path_open = true;
  s.page.pen_known = true;
  s.page.pen = r;
}

void PdfDevice::flush() { pdf_end_path(state()); }

void PdfDevice::lines(const PathView& path) { draw_path(state(), path, false); }

void PdfDevice::polygon(const PathView& path) { draw_path(state(), path, true); }

// Segments begin the page, with the parameters changed since the last
// request, even when none is drawn.
void PdfDevice::segments(const SegmentsView& s) {
  pdf_begin_request(state());
  draw_segments(*this, s);
}

void PdfDevice::points(const PathView& path) {
  PdfState& s = state();
  const float p = bgrp(bg_plot_char);
  const int c = std::isnan(p) ? -1 : static_cast<int>(std::clamp(p, -1.0f, 1e6f));
  pdf_begin_request(s);
  pdf_end_path(s);
  if (c < 32) {
    mark_symbols(*this, path, c, {default_symbol_size(), false});
    return;
  }
  mark_with_character(s, path, c);
}

// A string set whole: its width measured in its font, moved back by adj of
// it and down so that the middle of its capitals lies on the point, turned
// by the string angle.
void PdfDevice::text(const TextView& v) {
  if (!(bgrp(bg_cex) > 0)) return;
  PdfState& s = state();
  pdf_begin_request(s);
  pdf_end_path(s);
  const int n = std::max(v.n, 0);
  const std::string_view bytes(v.text != nullptr ? v.text : "", v.text != nullptr ? static_cast<std::size_t>(n) : 0);
  const CurrentFont f = current_font(s);
  const double width = static_cast<double>(string_width(f.font, bytes)) / 1000.0 * f.size;
  const TextOffset o = text_offset(width, v.adj, f.size);
  const RasterSpot at = raster_of_user(s, v.x, v.y);
  std::string t = "BT\n";
  select_font(t, f);
  text_matrix(t, static_cast<double>(at.x), static_cast<double>(at.y), bgrp(bg_string_angle),
              o.along, o.across);
  pdf_string(t, bytes);
  t += " Tj\nET\n";
  pdf_content(s.page, t);
  set_text_end(v.x, v.y, n, v.adj, policy().precision);
}

void PdfDevice::image(const ImageView& m) {
  PdfState& s = state();
  pdf_begin_request(s);
  pdf_end_path(s);
  pdf_draw_image(s, m);
}

bool PdfDevice::begin_page(std::span<const float> block) {
  PdfState& s = state();
  if (!imageable_region_usable(ps_par.region)) return false;
  load_block(block, static_cast<int>(block.size()));
  fill_printer_defaults(s.append);
  s.doc.frame = make_page_frame();
  s.page.pen_known = false;
  if (s.doc.started) return true;
  return pdf_open_document(s);
}

void PdfDevice::wrap_up() {
  PdfState& s = state();
  if (!s.doc.started) return;
  pdf_end_page(s);
  const CurrentPrinterParameters& p = *g_printer;
  // The document stays open for the next printgraph in one-file and append
  // mode, as the PostScript document does, unless a write has failed.
  const bool keep_open = (p.onefile != 0 || s.append) && p.eject_op != 0;
  if (keep_open && !s.doc.appending) s.doc.out.flush();
  if (keep_open && s.doc.out.error() == 0) return;
  pdf_finish_document(s);
}

void PdfDevice::abandon() { pdf_abandon_document(state()); }

}  // namespace vx
