// Where a printgraph's figure lies on the printed page.  Every page-drawing
// back-end draws in raster units (1/rasters inch) from the lower left corner
// of the fitted figure; the frame says where that figure sits on the paper,
// how it is turned, and what it is clipped to.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "core/truncate.h"

namespace vx {

// A rectangle x0 y0 x1 y1.
using Box = std::array<float, 4>;

// The figure fitted into the imageable region of the paper: the figure's
// region on the page in points and its size in points along the figure's
// own axes (width and height exchange on the page when it is turned).
struct FittedFigure {
  Box region{};
  float width = 0;
  float height = 0;
};

// Fit a figure of w by h inches into the imageable region (in points): a
// size not above 0 takes all of the region in that direction; the figure
// keeps its proportions, shrinks to fit (and grows to fill the region when
// maximize is set), is centred, and turned a quarter when landscape is set.
FittedFigure fit_figure(const Box& imageable, bool landscape, bool maximize, float w, float h);

// The page of one printgraph.
struct PageFrame {
  Box region{};          // the fitted figure on the page, in points
  Box media{};           // the paper the region lies on, in points (origin 0 0)
  bool landscape = false;
  long rasters = 0;      // raster units per inch
  float point_size = 0;  // the size of characters of expansion 1
  float fig_width = 0;   // the figure's width, in raster units
  float fig_height = 0;  // and its height
  // The device's box, whose corners map onto the figure's.
  float dev_xmin = 0, dev_ymin = 0, dev_width = 0, dev_height = 0;
};

// Printer parameters that are still unset take the host's defaults.
// appending: the open document extends an old file, which keeps its pages
// from being printed by default.
void fill_printer_defaults(bool appending);

// A region that is no rectangle ("Illegal imageable region" is reported):
// false.
bool imageable_region_usable(const Box& region);

// The frame of the printgraph whose device block is loaded into bgrp and
// whose printer parameters have their defaults filled: the host's
// imageable region and size settings, then the printgraph's own.  The paper
// is taken to have equal margins on opposite sides of the imageable region.
PageFrame make_page_frame();

// A point of the figure in whole raster units, from its lower left corner.
struct RasterSpot {
  long x = 0;
  long y = 0;
  bool operator==(const RasterSpot&) const = default;
};

// Where device point (xd, yd) lies in raster units of a figure whose device
// box starts at (dev_xmin, dev_ymin) and is dev_width by dev_height, the
// figure being fig_width by fig_height raster units: the box maps onto the
// figure, and each coordinate is rounded to the nearest unit.
struct RasterScale {
  double dev_xmin = 0, dev_ymin = 0, dev_width = 1, dev_height = 1;
  double fig_width = 1, fig_height = 1;
  // Inline: every point of a page goes through it.
  RasterSpot operator()(double xd, double yd) const {
    const double x = (xd - dev_xmin) / dev_width * fig_width;
    const double y = (yd - dev_ymin) / dev_height * fig_height;
    return {trunc_or_zero(x + 0.5), trunc_or_zero(y + 0.5)};
  }
};
RasterScale raster_scale(const PageFrame& frame);

// Four or five raster corners forming an axis-aligned rectangle (a fifth
// closes it on the first), with both sides longer than nothing: a page
// draws these with one rectangle.
bool is_axis_rectangle(std::span<const RasterSpot> corners);

// A mapping of the plane: (x, y) goes to (a x + c y + e, b x + d y + f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Raster units of the figure to points of the page (y upward from the
// paper's lower left): portrait translates to the region's lower left,
// landscape to its lower right and turns a quarter counter-clockwise; both
// then scale by 72 / rasters.
Affine page_transform(const PageFrame& frame);

// What a page is clipped to, from its parameters: the plot region (as
// fractions of the figure region) or, when clip_to_figure > 0.5, the
// figure region (as fractions of the figure).
struct ClipSettings {
  Box plot{0, 0, 1, 1};    // x1 y1 x2 y2, fractions
  Box figure{0, 0, 1, 1};  // x1 y1 x2 y2, fractions
  float clip_to_figure = 0;
};

// The clip settings of the current parameters (bgrp).
ClipSettings current_clip_settings();

// The clip rectangle in raster units of the figure, x0 y0 x1 y1 (not
// ordered: the fractions may run backward).
std::array<double, 4> clip_box(const PageFrame& frame, const ClipSettings& clip);

}  // namespace vx
