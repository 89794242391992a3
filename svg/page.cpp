// The page: its header and groups, and the pen that writes path data.
#include "svg/page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/bgrp.h"
#include "core/counts.h"
#include "core/saved_params.h"
#include "core/transform.h"
#include "core/truncate.h"
#include "printer/params.h"
#include "svg/files.h"
#include "svg/xml_text.h"

namespace vx::svg {

namespace {

// A line of line width 0 or below: PostScript draws the thinnest line the
// device can; a page that is scaled has none, so this width in points.
constexpr double kHairline = 0.5;

// Ten significant digits for the matrix coefficients, which scale large raster values. Negative
// zero compares equal to 0 and is replaced, so "-0" is not written.
void append_precise(std::string& out, double v) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%.10g", v == 0 ? 0.0 : v);
  out.append(text, static_cast<std::size_t>(n));
}

// The figure's width and height in raster units, as the region gives them.
std::array<double, 2> figure_size(const PageFrame& f) {
  const auto& r = f.region;
  // A region 360 points wide at 1000 rasters an inch comes to 360 * 1000 / 72 = 5000 units; in
  // landscape the two extents change places.
  const double per_point = static_cast<double>(f.rasters) / 72.0;
  return {(f.landscape ? r[3] - r[1] : r[2] - r[0]) * per_point,
          (f.landscape ? r[2] - r[0] : r[3] - r[1]) * per_point};
}

// Leaves the svg element and the page group open; finish writes their end tags.
void write_header(SvgState& s) {
  const PageFrame& f = s.frame;
  std::string& t = s.text;
  t.clear();
  const double width = f.media[2], height = f.media[3];
  t += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  t += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  append_decimal(t, width);
  t += "pt\" height=\"";
  append_decimal(t, height);
  t += "pt\" viewBox=\"0 0 ";
  append_decimal(t, width);
  t += ' ';
  append_decimal(t, height);
  t += "\">\n<title>";
  const bool titled = ps_par.title.has_value() && !ps_par.title->empty();
  append_escaped(t, titled ? std::string_view(*ps_par.title) : "TALVEX Graphics");
  t += "</title>\n<desc>Creator: TALVEX</desc>\n";
  // Raster units from the figure's lower left, y upward, onto the page,
  // whose y runs downward from its top.
  const Affine m = page_transform(f);
  t += "<g transform=\"matrix(";
  // Page y is height minus the transform's y, so b and d change sign and f is taken from the
  // height: with height 792 and f 72 the origin lands at 720.
  for (const double v : {m.a, -m.b, m.c, -m.d, m.e, height - m.f}) {
    append_precise(t, v);
    t += ' ';
  }
  // The blank after the last coefficient becomes the closing parenthesis.
  t.back() = ')';
  t += "\" fill=\"none\" stroke-miterlimit=\"10\">\n";
  s.out.put(t);
}

// The figure's background, under everything the page draws, once a request
// draws on it (a printgraph that draws nothing leaves the page blank, as
// the PostScript document has no page then).
void write_background(SvgState& s) {
  const PageFrame& f = s.frame;
  std::string& t = s.text;
  t.clear();
  // Without a background fill the text stays empty and the page keeps no rectangle.
  if (const auto back = s.style.background_fill()) {
    const auto size = figure_size(f);
    t += "<rect width=\"";
    append_decimal(t, size[0]);
    t += "\" height=\"";
    append_decimal(t, size[1]);
    t += "\" fill=\"";
    append_colour(t, *back);
    t += "\"/>\n";
  }
  s.out.put(t);
}

// The path element lies inside the style group, so it has to end first, even when no style group
// is open.
void close_style(SvgState& s) {
  end_path(s);
  if (!s.style_open) return;
  s.out.put("</g>\n");
  s.style_open = false;
}

// Style groups are nested in the clip group; closing them in the other order would break the XML.
void close_clip(SvgState& s) {
  close_style(s);
  if (!s.clip_open) return;
  s.out.put("</g>\n");
  s.clip_open = false;
}

bool same_clip(const ClipSettings& a, const ClipSettings& b) {
  return a.plot == b.plot && a.figure == b.figure && a.clip_to_figure == b.clip_to_figure;
}

// The counter gives each clip path of a page its own id, since ids must be unique in a document;
// begin sets it back to 0.
void open_clip(SvgState& s, const ClipSettings& clip) {
  close_clip(s);
  const auto box = clip_box(s.frame, clip);
  const int id = ++s.clips;
  std::string& t = s.text;
  t.clear();
  t += "<clipPath id=\"c";
  append_integer(t, id);
  t += "\"><rect x=\"";
  // The corners may come in either order and SVG allows no negative extent: x from 900 to 100 is
  // written as x 100, width 800.
  append_decimal(t, std::min(box[0], box[2]));
  t += "\" y=\"";
  append_decimal(t, std::min(box[1], box[3]));
  t += "\" width=\"";
  append_decimal(t, std::abs(box[2] - box[0]));
  t += "\" height=\"";
  append_decimal(t, std::abs(box[3] - box[1]));
  t += "\"/></clipPath>\n<g clip-path=\"url(#c";
  append_integer(t, id);
  t += ")\">\n";
  s.out.put(t);
  s.clip = clip;
  s.clip_open = true;
}

void open_style(SvgState& s, const StrokeStyle& stroke) {
  close_style(s);
  const double per_inch = static_cast<double>(s.frame.rasters);
  std::string& t = s.text;
  t.clear();
  t += "<g stroke=\"";
  append_colour(t, stroke.colour);
  t += "\" stroke-width=\"";
  append_decimal(t, stroke.width);
  t += '"';
  if (!stroke.dashes.empty()) {
    t += " stroke-dasharray=\"";
    // Dash lengths are in inches and are scaled to raster units here. The last comma is then
    // overwritten by the closing quote.
    for (const double d : stroke.dashes) {
      append_decimal(t, d * per_inch);
      t += ',';
    }
    t.back() = '"';
  }
  t += ">\n";
  s.out.put(t);
  // Kept for prepare, which opens a new group only when the current stroke differs from this one.
  s.stroke = stroke;
  s.style_open = true;
}

StrokeStyle current_stroke(const SvgState& s) {
  const double per_inch = static_cast<double>(s.frame.rasters);
  double width = line_width(bgrp(bg_line_width)) * per_inch;
  // The negated test also catches NaN. At 1000 rasters an inch the hairline is 0.5 / 72 * 1000,
  // about 6.94 units.
  if (!(width > 0)) width = kHairline / 72.0 * per_inch;
  return {s.style.colour(bgrp(bg_colour)), width, dash_pattern(bgrp(bg_line_type))};
}

// One number of path data after the one before: a blank unless the sign
// separates them.
void append_step(char*& p, long v) {
  // A minus sign separates numbers by itself, so 30 followed by -20 is "30-20". The caller's
  // buffer must have room for the blank and the number.
  if (v >= 0) *p++ = ' ';
  p = std::to_chars(p, p + 21, v).ptr;
}

// Leaves the d attribute open until end_path. A filled path names its own colour and turns the
// stroke off; a stroked one inherits both from the style group.
void open_path(SvgState& s) {
  SvgPen& pen = s.pen;
  if (pen.fill) {
    std::string& t = s.text;
    t.clear();
    t += "<path fill=\"";
    append_colour(t, s.style.colour(bgrp(bg_colour)));
    t += "\" stroke=\"none\" d=\"";
    s.out.put(t);
  } else {
    s.out.put("<path d=\"");
  }
  pen.known = true;
  pen.elements = 0;
  pen.command = 0;
}

void put_move(SvgState& s, SvgPoint r) {
  // Enough for a letter, a blank and two 64-bit numbers of at most 20 characters each, 42 in all.
  char text[48];
  char* p = text;
  *p++ = 'M';
  p = std::to_chars(p, p + 21, r.x).ptr;
  append_step(p, r.y);
  s.out.put(std::string_view(text, static_cast<std::size_t>(p - text)));
  // Pairs following an M would be read as absolute lines, so line must see a command other than
  // 'l' and write its own. The caller keeps pen.at and the step count.
  s.pen.command = 'M';
}

// A stroked path that has grown past the host's limit is cut where the
// PostScript document strokes it, so dash patterns start again there too.
void cut_long_path(SvgState& s) {
  // With a limit of 1000 the 1001st step ends the element. pen.at survives, so the next line
  // reopens the path there. Fills are not cut, as their pieces would enclose other areas.
  if (!s.pen.fill && s.path_limit > 0 && s.pen.elements > s.path_limit) end_path(s);
}

}  // namespace

// A page still open is finished first, while its own frame and style are in place. The parameters
// are loaded before the frame is made from them, and the style needs the frame's point size.
bool begin(SvgState& s, std::span<const float> block) {
  if (s.open) finish(s);
  if (!imageable_region_usable(ps_par.region)) return false;
  load_block(block, static_cast<int>(block.size()));
  fill_printer_defaults(ps_par.append != 0);
  s.frame = make_page_frame();
  s.style = host_page_style(s.frame.point_size);
  s.path_limit = ps_par.path_limit;
  s.clip_open = s.style_open = s.drawn = false;
  s.clips = 0;
  s.pen = SvgPen{};
  // The open flag is set only once there is a file, so finish does nothing after a failed begin.
  if (!open_page_file(s)) return false;
  s.open = true;
  write_header(s);
  return true;
}

void finish(SvgState& s) {
  if (!s.open) return;
  close_clip(s);
  s.out.put("</g>\n</svg>\n");
  s.open = false;
  finish_page_file(s);
}

// Tests the file rather than the open flag, and writes no end tags itself.
void abandon(SvgState& s) {
  if (!s.out.is_open()) return;
  s.open = false;
  abandon_page_file(s);
}

// The background goes out before any clip group, so the clip does not cut it. The clip comes
// before the style because open_clip closes the style group, which then has to be opened again.
// When nothing changed, an open path stays open and can be continued.
void prepare(SvgState& s) {
  if (!s.drawn) {
    write_background(s);
    s.drawn = true;
  }
  const ClipSettings clip = current_clip_settings();
  if (!s.clip_open || !same_clip(clip, s.clip)) open_clip(s, clip);
  const StrokeStyle stroke = current_stroke(s);
  if (!s.style_open || !(stroke == s.stroke)) open_style(s, stroke);
}

SvgPoint raster_of(const SvgState& s, float xd, float yd) { return raster_scale(s.frame)(xd, yd); }

void move(SvgState& s, float xd, float yd) {
  SvgPen& pen = s.pen;
  const SvgPoint r = raster_of(s, xd, yd);
  // Nothing is written, but the moved flag lets a following line of no length through.
  if (pen.known && r == pen.at) {
    pen.moved = true;
    return;
  }
  if (!pen.known) open_path(s);
  put_move(s, r);
  pen.at = r;
  pen.moved = true;
  ++pen.elements;
  cut_long_path(s);
}

void line(SvgState& s, float xd, float yd) {
  SvgPen& pen = s.pen;
  // After end_path or a cut, the path resumes from the last point with a move of its own, which is
  // not counted as a step.
  if (!pen.known) {
    open_path(s);
    put_move(s, pen.at);
    pen.moved = true;
  }
  const SvgPoint r = raster_of(s, xd, yd);
  // A line of no length is dropped unless it follows a move, where it is the subpath's only mark
  // and is written as "l0 0".
  if (r == pen.at && !pen.moved) return;
  char text[48];
  char* p = text;
  // Steps are relative: from (100,200) to (130,180) writes "l30-20", and going on to (135,190)
  // adds " 5 10" under the same command.
  if (pen.command != 'l') {
    *p++ = 'l';
    p = std::to_chars(p, p + 21, r.x - pen.at.x).ptr;
    pen.command = 'l';
  } else {
    append_step(p, r.x - pen.at.x);
  }
  append_step(p, r.y - pen.at.y);
  s.out.put(std::string_view(text, static_cast<std::size_t>(p - text)));
  pen.at = r;
  pen.moved = false;
  ++pen.elements;
  cut_long_path(s);
}

// Only the element ends; pen.at and pen.fill keep their values for whatever comes next.
void end_path(SvgState& s) {
  SvgPen& pen = s.pen;
  if (!pen.known) return;
  s.out.put("\"/>\n");
  pen.known = false;
  pen.elements = 0;
}

namespace {

// A rectangle as the PostScript document draws it: from its lower left
// corner up, right, down and closed, so that dashes fall alike.
void put_rectangle(SvgState& s, std::span<const SvgPoint> c) {
  // Opposite corners (10,20) and (110,70) give "M10 20v50h100v-50z", whichever corner the points
  // began at.
  const long x = std::min(c[0].x, c[2].x), y = std::min(c[0].y, c[2].y);
  const long w = std::labs(c[0].x - c[2].x), h = std::labs(c[0].y - c[2].y);
  end_path(s);
  open_path(s);
  put_move(s, {x, y});
  std::string& t = s.text;
  t.clear();
  t += "v";
  append_integer(t, h);
  t += 'h';
  append_integer(t, w);
  t += 'v';
  append_integer(t, -h);
  t += "z";
  s.out.put(t);
  end_path(s);
  // put_move does not record the point, and z returns the pen to this corner.
  s.pen.at = {x, y};
}

}  // namespace

// Fewer than two points draw nothing, though an open path is still ended. That comes before the
// fill flag changes, because the flag describes the open path.
void path(SvgState& s, std::span<const float> x, std::span<const float> y, int n, bool fill) {
  n = count_within(n, {x.size(), y.size()});
  end_path(s);
  s.pen.fill = fill;
  // Four points make a rectangle only when filled, as a fill closes itself; stroked, they would
  // lack a side. The test uses rounded corners, as they will be drawn.
  if (n == 5 || (n == 4 && fill)) {
    SvgPoint corners[5];
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      corners[i] = raster_of(s, wide_device_x(x[k]), wide_device_y(y[k]));
    }
    const std::span<const SvgPoint> c(corners, static_cast<std::size_t>(n));
    if (is_axis_rectangle(c)) {
      put_rectangle(s, c);
      s.pen.fill = false;
      return;
    }
  }
  if (n > 1) {
    move(s, wide_device_x(x[0]), wide_device_y(y[0]));
    for (int i = 1; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      line(s, wide_device_x(x[k]), wide_device_y(y[k]));
    }
    end_path(s);
  }
  // Later calls of move and line are to stroke again.
  s.pen.fill = false;
}

void put(SvgState& s, std::string_view bytes) { s.out.put(bytes); }

}  // namespace vx::svg
