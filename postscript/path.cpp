// Paths in the page body: raster conversion, relative steps, moves and lines,
// polylines, polygons (with the rectangle shortcut) and segments.
#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string_view>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/counts.h"
#include "core/transform.h"
#include "core/truncate.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"
#include "printer/page_frame.h"
#include "printer/params.h"

namespace vx {

namespace {

// A path that has grown past the host's limit is stroked and continued from
// its current point.  A limit of 0 or below is no limit: ending the path
// there would leave the next relative step without a current point.
void cut_long_path() {
  if (ps_par.path_limit > 0) ps_end_path(ps_par.path_limit);
}

}  // namespace

RasterPoint ps_raster_of(float xd, float yd) {
  const RasterScale scale{ps.fig_xminD, ps.fig_yminD, ps.fig_widthD, ps.fig_heightD, ps.fig_widthPS, ps.fig_heightPS};
  const RasterSpot r = scale(xd, yd);
  return {static_cast<int>(r.x), static_cast<int>(r.y)};
}

int ps_to_raster(float xd, float yd, int force) {
  ps.previous = ps.current;
  ps.current = ps_raster_of(xd, yd);
  return force != 0 || !(ps.current == ps.previous);
}

namespace {

// "a op\n" or "a b op\n": the path operators' text, formatted here rather
// than through the stream's printf, since a path writes one for every point.
void put_operator(OutputFile& out, std::initializer_list<long> operands, char op) {
  char text[2 * 21 + 4];
  char* p = text;
  for (long v : operands) {
    p = std::to_chars(p, p + 20, v).ptr;
    *p++ = ' ';
  }
  *p++ = op;
  *p++ = '\n';
  out.put(std::string_view(text, static_cast<std::size_t>(p - text)));
}

// The pen's move and line once the page is begun: what ps_zseekz and
// ps_zlinez do after ps_begin_page.  Within one path nothing can change the
// parameters or the context between points, so a path begins the page once.
void pen_move(float x, float y) {
  PsPen& pen = ps.pen;
  const bool was_lost = pen.lost != 0;
  if (!ps_to_raster(x, y, pen.lost)) {
    pen.moved = 1;
    pen.lost = 0;
    return;
  }
  if (pen.relative && !was_lost) {
    ps_rel_step();
  } else {
    put_operator(ps_out(), {ps.current.x, ps.current.y}, 'm');
  }
  ++pen.count;
  cut_long_path();
  pen.moved = 1;
  pen.lost = 0;
}

// cut: a path past the host's limit is stroked and continued (a polyline);
// a polygon's path is never cut, since only the whole outline fills it.
void pen_line(float x, float y, bool cut = true) {
  PsPen& pen = ps.pen;
  if (pen.lost) put_operator(ps_out(), {ps.current.x, ps.current.y}, 'M');
  if (!ps_to_raster(x, y, pen.moved)) {
    pen.lost = 0;
    return;
  }
  ps_rel_step();
  ++pen.count;
  if (cut) cut_long_path();
  pen.moved = 0;
  pen.lost = 0;
}

}  // namespace

void ps_rel_step() {
  OutputFile& out = ps_out();
  const long dx = static_cast<long>(ps.current.x) - ps.previous.x;
  const long dy = static_cast<long>(ps.current.y) - ps.previous.y;
  if (dx == 0) {
    put_operator(out, {std::labs(dy)}, dy >= 0 ? 'y' : 'z');
  } else if (dy == 0) {
    put_operator(out, {std::labs(dx)}, dx > 0 ? 'x' : 'w');
  } else if (dx > 0) {
    put_operator(out, {dx, std::labs(dy)}, dy > 0 ? 'h' : 'j');
  } else {
    put_operator(out, {-dx, std::labs(dy)}, dy > 0 ? 'k' : 'l');
  }
}

void ps_pen_move(float x, float y) { pen_move(x, y); }

void ps_pen_line(float x, float y) { pen_line(x, y); }

void ps_zseekz(float x, float y) {
  ps_begin_page();
  pen_move(x, y);
}

void ps_zlinez(float x, float y) {
  ps_begin_page();
  pen_line(x, y);
}

void ps_path(std::span<const float> x, std::span<const float> y, int n, const char* end_op,
             const char* rect_op, int polygon) {
  ps_begin_page();
  n = count_within(n, {x.size(), y.size()});
  if ((n == 5 || (n == 4 && polygon)) && rect_op != nullptr && rect_op[0] != '\0') {
    std::vector<RasterSpot> corners;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const RasterPoint r = ps_raster_of(wide_device_x(x[k]), wide_device_y(y[k]));
      corners.push_back({r.x, r.y});
    }
    if (is_axis_rectangle(corners)) {
      const long width = std::labs(corners[0].x - corners[2].x);
      const long height = std::labs(corners[0].y - corners[2].y);
      ps_out().print("%ld %ld %ld %ld %s\n", width, height, std::min(corners[0].x, corners[2].x),
                     std::min(corners[0].y, corners[2].y), rect_op);
      ps_reset_pen();
      return;
    }
  }
  if (n <= 1) return;
  ps_out().put("B\n");
  ps_end_path(0);
  pen_move(wide_device_x(x[0]), wide_device_y(y[0]));
  for (int i = 1; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    pen_line(wide_device_x(x[k]), wide_device_y(y[k]), polygon == 0);
  }
  ps_out().print("%s\n", end_op);
  ps_reset_pen();
}

void ps_zlinsz(std::span<const float> x, std::span<const float> y, int n) {
  ps.pen.relative = 0;
  ps_path(x, y, n, "E", "c", 0);
}

void ps_zpolyz(std::span<const float> x, std::span<const float> y, int n) {
  ps_path(x, y, n, "F", "b", 1);
}

}  // namespace vx
