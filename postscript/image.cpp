// Images: cell values mapped onto the image colour table and written as
// hexadecimal samples for the prolog's SImage.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/counts.h"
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

// Colour index of one cell: 0 for a missing value, 1..ncol over the range.
int colour_index(float value, float na, float zlo, float scale, int ncol) {
  if (value == na) return 0;
  return std::min(trunc_or_zero(1.0 + (static_cast<double>(value) - zlo) * scale), ncol);
}

}  // namespace

void ps_zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z,
               int nx, int ny, int /*nz*/, float& zlo, float& zhi, float na) {
  ps_begin_page();
  const int ncol = ps_par.n_icolors;
  // Values map onto the ncol colours; the corrected range goes back to the
  // caller.
  const ImageRange range = ordered_range(zlo, zhi, ncol);
  zlo = range.lo;
  zhi = range.hi;
  nx = count_within(nx, {x.size()});
  ny = count_within(ny, {y.size()});
  const int columns = nx - 1;
  const int rows = ny - 1;
  // An image without cells, or one that covers no area, draws nothing: its
  // operands would stop the interpreter.
  if (columns <= 0 || rows <= 0) return;
  const RasterPoint lo = ps_raster_of(ps_device_x(x[0]), ps_device_y(y[0]));
  const RasterPoint hi = ps_raster_of(ps_device_x(x[static_cast<std::size_t>(columns)]),
                                      ps_device_y(y[static_cast<std::size_t>(rows)]));
  const long width = static_cast<long>(hi.x) - lo.x;
  const long height = static_cast<long>(hi.y) - lo.y;
  if (width == 0 || height == 0) return;

  const int digits = ncol < 16 ? 1 : 2;
  const float scale = range.scale;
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
  for (int j = 0; j < rows; ++j) {
    row.clear();
    for (int i = 0; i < columns; ++i) {
      // A cell the matrix does not hold is drawn as missing.
      const auto k = static_cast<std::size_t>(j) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(i);
      const int v = k < z.size() ? colour_index(z[k], na, zlo, scale, ncol) : 0;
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

}  // namespace vx
