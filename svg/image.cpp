#include "svg/image.h"

#include <cstddef>
#include <string>

#include "core/transform.h"
#include "graphics/image_runs.h"
#include "printer/params.h"
#include "svg/xml_text.h"

namespace vx::svg {

namespace {

// The point k / n of the way from a to b; the ends are a and b themselves.
float part_way(float a, float b, int k, int n) {
  if (k == 0) return a;
  if (k == n) return b;
  return static_cast<float>(static_cast<double>(a) +
                            (static_cast<double>(b) - a) * static_cast<double>(k) / n);
}

// A grid of cells spread evenly over the box between two raster points.
struct CellBox {
  SvgPoint lo, hi;
  int columns = 0, rows = 0;
  double x(int i) const { return lo.x + static_cast<double>(hi.x - lo.x) * i / columns; }
  double y(int j) const { return lo.y + static_cast<double>(hi.y - lo.y) * j / rows; }
};

void append_rect(std::string& t, double x0, double y0, double x1, double y1, Rgb colour) {
  t += "<rect x=\"";
  append_decimal(t, std::min(x0, x1));
  t += "\" y=\"";
  append_decimal(t, std::min(y0, y1));
  t += "\" width=\"";
  append_decimal(t, std::abs(x1 - x0));
  t += "\" height=\"";
  append_decimal(t, std::abs(y1 - y0));
  t += "\" fill=\"";
  append_colour(t, colour);
  t += "\"/>\n";
}

// The rows of cells whose values start at z, filling the box between the
// user points (xa, ya) and (xb, yb).  A cell's colour is the image colour
// of its sample as the document writes it: its level held to the table
// and cut to the sample's bits; a missing value white.  A box that covers
// no area draws nothing, as in the document.
void write_cells(SvgState& s, float xa, float ya, float xb, float yb, const ImageCells& cells,
                 std::span<const float> z, const ImageRange& range, float missing) {
  CellBox box{raster_of(s, wide_device_x(xa), wide_device_y(ya)),
              raster_of(s, wide_device_x(xb), wide_device_y(yb)), cells.cols, cells.rows};
  if (box.lo.x == box.hi.x || box.lo.y == box.hi.y) return;
  const int ncol = ps_par.n_icolors;
  const unsigned mask = ncol < 16 ? 0xfu : 0xffu;
  std::string& t = s.text;
  t.clear();
  bool any_missing = false;
  for (long k = 0; k < cells.values; ++k) any_missing |= z[static_cast<std::size_t>(k)] == missing;
  if (any_missing) append_rect(t, box.x(0), box.y(0), box.x(cells.cols), box.y(cells.rows_drawn()), kWhite);
  for_each_image_run(z, cells, range, missing, [&](const ImageRun& run) {
    const int level = std::min(run.level, ncol);
    const auto sample = static_cast<int>(static_cast<unsigned>(level) & mask);
    append_rect(t, box.x(run.first), box.y(run.row), box.x(run.last + 1), box.y(run.row + 1),
                s.style.image_colour(sample));
    if (t.size() > 1 << 16) {
      put(s, t);
      t.clear();
    }
  });
  put(s, t);
}

}  // namespace

void image(SvgState& s, const ImageView& m) {
  prepare(s);
  end_path(s);
  const ImageRange range = ordered_range(m.zlow, m.zhigh, ps_par.n_icolors);
  const ImageCells cells = image_cells(m.nx, m.ny, m.nz, m.x.size(), m.y.size(), m.z.size());
  if (cells.values == 0) return;
  const float x0 = m.x[0];
  const float x1 = m.x[static_cast<std::size_t>(cells.cols)];
  const float y0 = m.y[0];
  const float y1 = m.y[static_cast<std::size_t>(cells.rows)];
  const float y_whole = part_way(y0, y1, cells.whole_rows, cells.rows);
  put(s, "<g stroke=\"none\" shape-rendering=\"crispEdges\">\n");
  if (cells.whole_rows > 0) {
    ImageCells whole = cells;
    whole.rows = cells.whole_rows;
    whole.last_cells = 0;
    whole.values = static_cast<long>(cells.whole_rows) * cells.cols;
    write_cells(s, x0, y0, x1, y_whole, whole, m.z, range, m.missing);
  }
  if (cells.last_cells > 0) {
    // The cells of a last row cut short, in the place they have in the grid.
    ImageCells last{cells.last_cells, 1, cells.last_cells, 1, 0};
    const auto first = static_cast<std::size_t>(cells.whole_rows) * static_cast<std::size_t>(cells.cols);
    write_cells(s, x0, y_whole, part_way(x0, x1, cells.last_cells, cells.cols),
                part_way(y0, y1, cells.whole_rows + 1, cells.rows), last, m.z.subspan(first), range,
                m.missing);
  }
  put(s, "</g>\n");
}

}  // namespace vx::svg
