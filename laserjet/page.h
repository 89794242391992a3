// The LaserJet page: geometry, the one-bit page bitmap, the conversion of
// device coordinates to dots and the state that the drawing routines share.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "laserjet/pcl_writer.h"

namespace vx {

// Positions on the printer are in PCL units of 1/300 inch.
struct PageGeometry {
  int top = 0;     // T: the top margin
  int width = 0;   // W: page width in the logical orientation
  int height = 0;  // H: page height in the logical orientation
  int offset = 0;  // horizontal offset of the usable page
};

// The geometry of a paper code in one orientation, after the margin corrections.
PageGeometry page_geometry(int papersize, bool landscape);

// 300, 150, 100 or 75: the supported resolution at or below the request.
int supported_rasters(int rasters);

// Round half up and truncate toward zero (values far outside the int range
// are held at its edges).
int lj_round(double v);
int lj_trunc(double v);

// One dash pattern: one entry per dot, 1 for ink, ended by -1.
inline constexpr int kMaxDashDots = 16;

struct Dot {
  int x = 0, y = 0;
};

inline constexpr int kEdgeTableRows = 4096;

struct Edge {
  int next = -1;  // next edge in its list, -1 at the end
  int ymin = 0, ymax = 0;
  int x = 0;
  int err = 0;
  int dy = 0;
  int xstep = 0;
  int dxabs = 0;
};

// An edge while it crosses the scanlines: what stepping and ending need.
struct ActiveEdge {
  int x;
  int err;
  int dy;
  int xstep;
  int dxabs;
  int ymax;
};

// The scan converter's working storage, kept between polygons so that a fill
// allocates only its edge records.
struct PolygonFill {
  std::array<int, kEdgeTableRows> table;  // first edge of each scanline's list
  std::vector<Edge> edges;
  std::vector<ActiveEdge> active;  // ordered by crossing once a scanline is sorted
  std::vector<int> spans;          // crossings of one scanline, ascending
  std::vector<int> used_rows;
  std::vector<Dot> upper, clipped;  // vertex scratch of the scanline clip
  PolygonFill() { table.fill(-1); }
};

// Everything the LaserJet back-end remembers.  The LaserJet device owns it
// (laserjet/device.h); lj is the device's member.
struct LaserJetState {
  // Page.
  PageGeometry geom;
  int rasters = 75;
  double scale = 0.25;  // rasters / 300
  bool landscape = false;
  int page_width = 0, page_height = 0;
  int plot_width = 0, plot_height = 0;
  float char_height = 0.0f;

  // Bitmap: rows + 1 rows of bytes_per_row bytes, physical portrait order.
  std::vector<std::uint8_t> bitmap;
  int rows = 0, bytes_per_row = 0;

  // Current point in dots, X right, Y down.
  int cur_x = 0, cur_y = 0;

  // Line state.
  float last_line_type = 0.0f;
  float colour = 1.0f;
  int line_type = 0;
  std::array<std::int16_t, kMaxDashDots + 1> dash{0, -1};
  int dash_pos = 0;

  int nothing_drawn = 1;
  bool job_open = false;  // between hplj_init and hplj_zwrapz

  // Output file.
  std::string file_name;
  PclWriter out;
  int sequence = 0;            // for generated sequence-numbered names
  std::string tmp_created;     // last /tmp file this process created itself
  long long job_start = 0;     // where the job being written began in the file
  bool onefile_open = false;   // the stream is the one-file document, kept open

  // Image rectangles.
  int rect_stage = 0;
  int rect_x0 = 0, rect_y0 = 0, rect_x1 = 0, rect_y1 = 0;
  int rect_level = 0;
  float shade_level = -1.0f;
  int shade_percent = 0;
  int shade_pattern = 0;

  // Fill scratch.
  PolygonFill fill;
};

extern LaserJetState& lj;

// Fit the figure, size and allocate the bitmap for the current printer
// settings (resolution, orientation and paper already resolved in lj).
// False when the bitmap cannot be had.
bool lj_setup_page(int papersize);

// Byte index and mask of a logical dot, or false when it lies off the
// bitmap.  Inline with the two writers below: the line walk and the polygon
// fill call them for every dot.
inline bool lj_locate_dot(int x, int y, std::size_t& index, std::uint8_t& mask) {
  if (x < 0 || y < 0 || lj.bitmap.empty()) return false;
  long row, col;
  if (lj.landscape) {
    if (y >= 8 * lj.bytes_per_row) return false;
    row = static_cast<long>(lj.rows) - x;
    col = y;
  } else {
    if (x >= 8 * lj.bytes_per_row) return false;
    row = y;
    col = x;
  }
  if (row < 0 || row > lj.rows) return false;
  index = static_cast<std::size_t>(row) * static_cast<std::size_t>(lj.bytes_per_row) +
          static_cast<std::size_t>(col / 8);
  mask = static_cast<std::uint8_t>(0x80u >> (col % 8));
  return index < lj.bitmap.size();
}

inline void lj_set_dot(int x, int y) {
  std::size_t i;
  std::uint8_t m;
  if (lj_locate_dot(x, y, i, m)) lj.bitmap[i] |= m;
}

inline void lj_clear_dot(int x, int y) {
  std::size_t i;
  std::uint8_t m;
  if (lj_locate_dot(x, y, i, m)) lj.bitmap[i] &= static_cast<std::uint8_t>(~m);
}
bool lj_dot(int x, int y);  // the dot's value, false outside the bitmap

Dot lj_to_dots(double x, double y);

// Logical dot ranges that can reach the bitmap: X in [0, x_end), Y in [0, y_end).
int lj_x_end();
int lj_y_end();

// File and job.
int lj_open_file();
void lj_start_job();
void lj_output_page();

// Release the page (bitmap and job) without writing it; a job begun after
// others in its file is cut off, so the file is left as it was.
void lj_drop_page();

}  // namespace vx
