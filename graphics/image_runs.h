// The image rule shared by the back-ends that paint images as rectangles:
// cell values become colour levels, and equal neighbouring levels of one row
// of cells merge into one run.  Back-ends only paint the runs.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vx {

// The level of a cell whose value is the missing-value marker.
inline constexpr int kImageMissing = -999;

// The value range of an image: ordered, an empty range widened by 0.5 on
// each side, and the factor that maps it onto steps: steps / (hi - lo) in
// single precision.
struct ImageRange {
  float lo = 0.0f;
  float hi = 0.0f;
  float scale = 0.0f;
};
ImageRange ordered_range(float zlow, float zhigh, int steps);
// The range mapped onto levels 1 to ncolors (ncolors - 1 steps).
ImageRange image_range(float zlow, float zhigh, int ncolors);

// kImageMissing when v equals missing exactly, otherwise
// 1 + (v - lo) * scale in double precision, truncated toward zero (not
// limited to the range).
int image_level(float v, const ImageRange& range, float missing);

// Cell boundaries in device units: trunc(offset + scale * v + 0.5) in double
// precision for each of the n boundaries.
std::vector<int> image_boundaries(std::span<const float> v, int n, float offset, float scale);

// A run of equal-level cells within one row of cells (0-based indices).
struct ImageRun {
  int row = 0;
  int first = 0;  // first cell of the run
  int last = 0;   // last cell of the run, inclusive
  int level = 0;
  friend bool operator==(const ImageRun&, const ImageRun&) = default;
};

// Calls on_run(const ImageRun&) for each run of an image of nx by ny
// boundaries, in row order, whose values are taken row after row with x
// varying fastest.  Runs never cross rows; a cell of another level ends the
// run before it, and runs of missing cells are not reported.  Only the
// values present are used: when z holds fewer than (nx - 1) * (ny - 1) of
// them the image stops after the last one, and with nx or ny below 2 there
// are no cells.
template <class OnRun>
void for_each_image_run(std::span<const float> z, int nx, int ny, const ImageRange& range,
                        float missing, OnRun&& on_run) {
  if (nx < 2 || ny < 2) return;
  const int cols = nx - 1;
  const int rows = ny - 1;
  std::size_t next = 0;
  for (int j = 0; j < rows && next < z.size(); ++j) {
    ImageRun run;
    bool open = false;
    for (int i = 0; i < cols && next < z.size(); ++i) {
      const int level = image_level(z[next++], range, missing);
      if (open && level == run.level) {
        run.last = i;
        continue;
      }
      if (open && run.level != kImageMissing) on_run(static_cast<const ImageRun&>(run));
      run = ImageRun{j, i, i, level};
      open = true;
    }
    if (open && run.level != kImageMissing) on_run(static_cast<const ImageRun&>(run));
  }
}

}  // namespace vx
