/*
 * Chooses the size at which a picture is shown in a window, resamples it to that size and maps
 * shown pixels back to the source. The PictureFit from fit_picture is what ties the steps
 * together: scale_image and source_pixel divide the source by the same integer formula, so a point
 * maps into the block of source pixels it was drawn from.
 */
#include "host/formats/scale.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace vxhost {

namespace {

// The source rows (or columns) under each of count result rows: result row
// r covers [first[r], first[r + 1]), at least one of them.
std::vector<int> spans(int source, int count) {
  // The extra entry holds source itself and closes the last span: 5 rows over 2 give 0, 2, 5. When
  // enlarging, neighbours can be equal (2 over 4 give 0, 0, 1, 1, 2), and scale_image widens such
  // a span to one pixel.
  std::vector<int> first(static_cast<std::size_t>(count) + 1);
  for (int r = 0; r <= count; ++r)
    first[static_cast<std::size_t>(r)] =
        static_cast<int>(static_cast<std::int64_t>(r) * source / count);
  return first;
}

std::uint8_t commonest_level(const std::vector<std::uint8_t>& pixels) {
  std::array<std::size_t, 256> count{};
  for (const std::uint8_t v : pixels) ++count[v];
  // On a tie max_element returns the first, so the darker level wins.
  return static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

}  // namespace

PictureFit fit_picture(int source_width, int source_height, const FitWindow& window) {
  PictureFit fit{source_width, source_height, source_width, source_height};
  if (source_width <= 0 || source_height <= 0 || window.size.width <= 0 || window.size.height <= 0) return fit;
  const std::int64_t factor = std::min<std::int64_t>(
      {window.size.width / source_width, window.size.height / source_height, largest_factor});
  // Integer division gives 0 when a side does not fit. A 300 by 200 picture in a 1000 by 800
  // window gets min(3, 4, 4) = 3 and is shown at 900 by 600.
  if (factor >= 1) {
    fit.width = static_cast<int>(source_width * factor);
    fit.height = static_cast<int>(source_height * factor);
    return fit;
  }
  std::int64_t height = window.size.height;
  if (window.bottom_line > 0 && window.bottom_line < height) height -= window.bottom_line;
  // No factor fits, so one side at least is below the source's: the
  // picture keeps its proportions inside the smaller of the two.
  const std::int64_t width = std::min<std::int64_t>(window.size.width, source_width);
  height = std::min<std::int64_t>(height, source_height);
  // Compares the two scales by cross-multiplying, without rounding. For 850 by 1100 in a 1000 by
  // 800 window with a bottom line of 20, the height of 780 is the tighter limit and the width
  // becomes 780 * 850 / 1100 = 602.
  if (width * source_height <= height * source_width) {
    fit.width = static_cast<int>(width);
    fit.height = static_cast<int>(width * source_height / source_width);
  } else {
    fit.height = static_cast<int>(height);
    fit.width = static_cast<int>(height * source_width / source_height);
  }
  // The division can bring the short side of a very long, thin picture down to 0.
  fit.width = std::max(fit.width, 1);
  fit.height = std::max(fit.height, 1);
  return fit;
}

GreyImage scale_image(const GreyImage& source, const PictureFit& fit) {
  GreyImage out;
  out.width = std::max(fit.width, 0);
  out.height = std::max(fit.height, 0);
  out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  if (source.width <= 0 || source.height <= 0 || out.pixels.empty()) return out;
  const int background = commonest_level(source.pixels);
  const std::vector<int> columns = spans(source.width, out.width);
  const std::vector<int> rows = spans(source.height, out.height);
  const auto stride = static_cast<std::size_t>(source.width);
  std::uint8_t* to = out.pixels.data();
  for (int y = 0; y < out.height; ++y) {
    const int y0 = rows[static_cast<std::size_t>(y)];
    const int y1 = std::max(rows[static_cast<std::size_t>(y) + 1], y0 + 1);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = columns[static_cast<std::size_t>(x)];
      const int x1 = std::max(columns[static_cast<std::size_t>(x) + 1], x0 + 1);
      std::uint8_t best = source.pixels[static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0)];
      int distance = std::abs(best - background);
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint8_t* row = source.pixels.data() + static_cast<std::size_t>(sy) * stride;
        for (int sx = x0; sx < x1; ++sx) {
          const int d = std::abs(row[sx] - background);
          // Strictly greater, so among equally distant levels the first in reading order stays.
          if (d > distance) {
            distance = d;
            best = row[sx];
          }
        }
      }
      *to++ = best;
    }
  }
  return out;
}

SourcePixel source_pixel(const PictureFit& fit, std::int64_t x, std::int64_t y) {
  if (fit.width <= 0 || fit.height <= 0) return {};
  // Clamping first keeps the products small and the results below the source's size.
  x = std::clamp<std::int64_t>(x, 0, fit.width - 1);
  y = std::clamp<std::int64_t>(y, 0, fit.height - 1);
  return {static_cast<int>(x * fit.source_width / fit.width), static_cast<int>(y * fit.source_height / fit.height)};
}

}  // namespace vxhost
