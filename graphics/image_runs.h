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

// Where v falls on the levels: 1 + (v - lo) * scale in double precision
// (not limited to the range).
double image_position(float v, const ImageRange& range);
// kImageMissing when v equals missing exactly, otherwise its position
// truncated toward zero.
int image_level(float v, const ImageRange& range, float missing);

// Cell boundaries in device units: trunc(offset + scale * v + 0.5) in double
// precision for each of the n boundaries.
std::vector<int> image_boundaries(std::span<const float> v, int n, float offset, float scale);

// The cells of an image that are drawn: those whose values arrived.  The
// grid is cols by rows cells (one fewer than the boundaries, each count cut
// to its array); the values fill it row after row, x varying fastest, and
// only the first values = min(nz, z.size(), cols * rows) of them are
// there.  So whole_rows rows are complete, and last_cells cells of the row
// after them have a value (0 when the values end with a row).  Cells beyond
// the last value are not drawn at all: output is bounded by the values
// received, whatever the boundary counts say.
struct ImageCells {
  int cols = 0;
  int rows = 0;
  long values = 0;
  int whole_rows = 0;
  int last_cells = 0;
  // The rows with at least one value.
  int rows_drawn() const { return whole_rows + (last_cells > 0 ? 1 : 0); }
  // The cells of row j that have a value.
  int cells_in_row(int j) const { return j < whole_rows ? cols : j == whole_rows ? last_cells : 0; }
};
ImageCells image_cells(int nx, int ny, int nz, std::size_t x_size, std::size_t y_size, std::size_t z_size);

// A run of equal-level cells within one row of cells (0-based indices).
struct ImageRun {
  int row = 0;
  int first = 0;  // first cell of the run
  int last = 0;   // last cell of the run, inclusive
  int level = 0;
  friend bool operator==(const ImageRun&, const ImageRun&) = default;
};

// Calls on_run(const ImageRun&) for each run of the cells of an image, in
// row order, with their values taken from z in order.  Runs never cross
// rows; a cell of another level ends the run before it, and runs of missing
// cells are not reported.
template <class OnRun>
void for_each_image_run(std::span<const float> z, const ImageCells& cells, const ImageRange& range,
                        float missing, OnRun&& on_run) {
  std::size_t next = 0;
  for (int j = 0; j < cells.rows_drawn(); ++j) {
    ImageRun run;
    bool open = false;
    const int n = cells.cells_in_row(j);
    for (int i = 0; i < n; ++i) {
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
