// Images: cell values mapped onto the image colour table and written as
// hexadecimal samples for the prolog's SImage.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/transform.h"
#include "core/truncate.h"
#include "graphics/image_runs.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"
#include "printer/params.h"

namespace vx {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Hex digits on one line of sample data: whole bytes, and no line of the
// document longer than 255 characters.
constexpr long kHexLine = 254;

// Colour index of one cell: 0 for a missing value, else its position on
// the levels (NaN as 0), at most ncol.
int colour_index(float value, const ImageRange& range, float na, int ncol) {
  if (value == na) return 0;
  return std::min(trunc_or_zero(image_position(value, range)), ncol);
}

// The point k / n of the way from a to b; the ends are a and b themselves.
float part_way(float a, float b, int k, int n) {
  if (k == 0) return a;
  if (k == n) return b;
  return static_cast<float>(static_cast<double>(a) +
                            (static_cast<double>(b) - a) * static_cast<double>(k) / n);
}

struct Samples {
  int ncol = 0;
  int digits = 1;
  ImageRange range;
  float na = 0.0f;
};

// One SImage of columns by rows samples, values row after row, filling the
// box between the user points (xa, ya) and (xb, yb).  A box that covers no
// area writes nothing: its operands would stop the interpreter.
void write_image(float xa, float ya, float xb, float yb, int columns, int rows,
                 std::span<const float> values, const Samples& s) {
  const RasterPoint lo = ps_raster_of(wide_device_x(xa), wide_device_y(ya));
  const RasterPoint hi = ps_raster_of(wide_device_x(xb), wide_device_y(yb));
  const long width = static_cast<long>(hi.x) - lo.x;
  const long height = static_cast<long>(hi.y) - lo.y;
  if (width == 0 || height == 0) return;

  const int digits = s.digits;
  const bool filler = digits == 1 && columns % 2 == 1;
  // Each row of samples is cut into lines of at most kHexLine digits.
  const long row_digits = static_cast<long>(columns) * digits + (filler ? 1 : 0);
  const long lines_per_row = (row_digits + kHexLine - 1) / kHexLine;

  OutputFile& out = ps_out();
  out.put("gsave\n");
  out.print("%d %d translate\n", lo.x, lo.y);
  out.print("%ld %ld scale\n", width, height);
  out.print("%d %d %d\n", columns, rows, 4 * digits);
  const bool level3 = ps_dsc_level() >= 300;
  if (level3) {
    out.print("%%%%BeginData: %ld Hex Lines\n", 1 + rows * lines_per_row);
  } else {
    out.print("%%%%BeginBinary: %ld\n", 7 + rows * (row_digits + lines_per_row));
  }
  out.put("SImage\n");
  std::string row;
  std::size_t k = 0;
  for (int j = 0; j < rows; ++j) {
    row.clear();
    for (int i = 0; i < columns; ++i) {
      const int v = colour_index(values[k++], s.range, s.na, s.ncol);
      const auto bits = static_cast<unsigned>(v);
      if (digits == 2) row += kHexDigits[(bits >> 4) & 0xf];
      row += kHexDigits[bits & 0xf];
    }
    if (filler) row += '0';
    const auto line = static_cast<std::size_t>(kHexLine);
    for (std::size_t at = 0; at < row.size(); at += line) {
      out.put(std::string_view(row).substr(at, line));
      out.put('\n');
    }
  }
  out.put(level3 ? "%%EndData\n" : "%%EndBinary\n");
  out.put("grestore % end image\n");
}

}  // namespace

void ps_zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z,
               int nx, int ny, int nz, float& zlo, float& zhi, float na) {
  ps_begin_page();
  const int ncol = ps_par.n_icolors;
  // Values map onto the ncol colours; the corrected range goes back to the
  // caller.
  const ImageRange range = ordered_range(zlo, zhi, ncol);
  zlo = range.lo;
  zhi = range.hi;
  // Only the cells whose values arrived are written (the shared rule): the
  // whole rows as one image, and the cells of a last row cut short as an
  // image of their own, in the place they have in the grid.  An image
  // whose values all arrived is one image, as it always was.
  const ImageCells cells = image_cells(nx, ny, nz, x.size(), y.size(), z.size());
  if (cells.values == 0) return;
  const Samples samples{ncol, ncol < 16 ? 1 : 2, range, na};
  const float x0 = x[0];
  const float x1 = x[static_cast<std::size_t>(cells.cols)];
  const float y0 = y[0];
  const float y1 = y[static_cast<std::size_t>(cells.rows)];
  const float y_whole = part_way(y0, y1, cells.whole_rows, cells.rows);
  if (cells.whole_rows > 0) {
    write_image(x0, y0, x1, y_whole, cells.cols, cells.whole_rows, z, samples);
  }
  if (cells.last_cells > 0) {
    const auto first = static_cast<std::size_t>(cells.whole_rows) * static_cast<std::size_t>(cells.cols);
    write_image(x0, y_whole, part_way(x0, x1, cells.last_cells, cells.cols),
                part_way(y0, y1, cells.whole_rows + 1, cells.rows), cells.last_cells, 1,
                z.subspan(first), samples);
  }
}

}  // namespace vx
