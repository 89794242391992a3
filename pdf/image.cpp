#include "pdf/image.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/diag.h"
#include "core/transform.h"
#include "core/truncate.h"
#include "graphics/image_runs.h"
#include "pdf/document.h"
#include "pdf/page.h"
#include "pdf/syntax.h"
#include "printer/params.h"
#include "printer/style.h"

namespace vx {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

struct Samples {
  int ncol = 0;
  int bits = 4;  // 4 below 16 colours, else 8
  ImageRange range;
  float na = 0.0f;
};

// Colour index of one cell: 0 for a missing value, else its position on
// the levels (NaN as 0), at most ncol, kept to the sample's bits.
unsigned colour_index(float value, const Samples& s) {
  const int v = value == s.na ? 0 : std::min(trunc_or_zero(image_position(value, s.range)), s.ncol);
  return static_cast<unsigned>(v) & ((1u << s.bits) - 1);
}

// The point k / n of the way from a to b; the ends are a and b themselves.
float part_way(float a, float b, int k, int n) {
  if (k == 0) return a;
  if (k == n) return b;
  return static_cast<float>(static_cast<double>(a) +
                            (static_cast<double>(b) - a) * static_cast<double>(k) / n);
}

// The colour of every index the samples can hold.
std::string lookup_table(const PageStyle& style, int bits) {
  std::string t = "<";
  const int entries = 1 << bits;
  for (int i = 0; i < entries; ++i) {
    const Rgb c = style.image_colour(i);
    for (const double v : {c.r, c.g, c.b}) {
      const int byte = std::clamp(static_cast<int>(v * 255.0 + 0.5), 0, 255);
      t += kHexDigits[byte >> 4];
      t += kHexDigits[byte & 0xf];
    }
  }
  t += '>';
  return t;
}

// One image of columns by rows samples, values row after row from the
// bottom row up, filling the box between the user points (xa, ya) and
// (xb, yb).  A box that covers no area paints nothing.
void paint(PdfState& s, float xa, float ya, float xb, float yb, int columns, int rows,
           std::span<const float> values, const Samples& samples) {
  const PageFrame& frame = s.doc.frame;
  const RasterSpot lo = pdf_raster_of(frame, wide_device_x(xa), wide_device_y(ya));
  const RasterSpot hi = pdf_raster_of(frame, wide_device_x(xb), wide_device_y(yb));
  const long width = hi.x - lo.x;
  const long height = hi.y - lo.y;
  if (width == 0 || height == 0) return;

  const std::size_t row_bytes =
      (static_cast<std::size_t>(columns) * static_cast<std::size_t>(samples.bits) + 7) / 8;
  Deflater deflated;
  std::string row;
  // An image's first row is the top of its box: the rows go in from the
  // last.
  for (int j = rows - 1; j >= 0; --j) {
    row.assign(row_bytes, '\0');
    const std::size_t first = static_cast<std::size_t>(j) * static_cast<std::size_t>(columns);
    for (int i = 0; i < columns; ++i) {
      const unsigned v = colour_index(values[first + static_cast<std::size_t>(i)], samples);
      if (samples.bits == 8) {
        row[static_cast<std::size_t>(i)] = static_cast<char>(v);
      } else {
        char& byte = row[static_cast<std::size_t>(i / 2)];
        byte = static_cast<char>(static_cast<unsigned char>(byte) | (i % 2 == 0 ? v << 4 : v));
      }
    }
    guard_memory([&] { deflated.add(row); });
  }
  guard_memory([&] { deflated.finish(); });

  PdfDocument& doc = s.doc;
  const int n = pdf_new_object(doc);
  std::string extra = "/Type /XObject /Subtype /Image /Width ";
  append_integer(extra, columns);
  extra += " /Height ";
  append_integer(extra, rows);
  extra += " /ColorSpace [/Indexed /DeviceRGB ";
  append_integer(extra, (1 << samples.bits) - 1);
  extra += ' ';
  extra += lookup_table(host_page_style(frame.point_size), samples.bits);
  extra += "] /BitsPerComponent ";
  append_integer(extra, samples.bits);
  pdf_stream_object(doc, n, extra, deflated.out());
  if (std::find(s.page.images.begin(), s.page.images.end(), n) == s.page.images.end()) {
    s.page.images.push_back(n);
  }

  std::string t = "q ";
  append_integer(t, width);
  t += " 0 0 ";
  append_integer(t, height);
  t += ' ';
  append_integer(t, lo.x);
  t += ' ';
  append_integer(t, lo.y);
  t += " cm /Im";
  append_integer(t, n);
  t += " Do Q\n";
  pdf_content(s.page, t);
}

}  // namespace

void pdf_draw_image(PdfState& s, const ImageView& m) {
  const int ncol = ps_par.n_icolors;
  // The image's own copy of its range: the caller's record stays as it was.
  const ImageRange range = ordered_range(m.zlow, m.zhigh, ncol);
  const ImageCells cells = image_cells(m.nx, m.ny, m.nz, m.x.size(), m.y.size(), m.z.size());
  if (cells.values == 0) return;
  const Samples samples{ncol, ncol < 16 ? 4 : 8, range, m.missing};
  const float x0 = m.x[0];
  const float x1 = m.x[static_cast<std::size_t>(cells.cols)];
  const float y0 = m.y[0];
  const float y1 = m.y[static_cast<std::size_t>(cells.rows)];
  const float y_whole = part_way(y0, y1, cells.whole_rows, cells.rows);
  if (cells.whole_rows > 0) {
    paint(s, x0, y0, x1, y_whole, cells.cols, cells.whole_rows, m.z, samples);
  }
  if (cells.last_cells > 0) {
    const auto first =
        static_cast<std::size_t>(cells.whole_rows) * static_cast<std::size_t>(cells.cols);
    paint(s, x0, y_whole, part_way(x0, x1, cells.last_cells, cells.cols),
          part_way(y0, y1, cells.whole_rows + 1, cells.rows), cells.last_cells, 1,
          m.z.subspan(first), samples);
  }
}

}  // namespace vx
