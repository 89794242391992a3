// The page frame: fitting the figure into the imageable region, the
// printgraph's defaults, and the transform and clip a page is drawn with.
#include "printer/page_frame.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/bgrp.h"
#include "core/diag.h"
#include "printer/params.h"
#include "printer/style.h"

namespace vx {

namespace {

bool nonempty(const std::optional<std::string>& s) { return s.has_value() && !s->empty(); }

}  // namespace

// Fills only fields still at -1 or empty, so explicit settings survive. onefile has to be settled
// before print, whose default reads it.
void fill_printer_defaults(bool appending) {
  CurrentPrinterParameters& p = *g_printer;
  if (p.onefile == -1) p.onefile = ps_par.onefile != -1 ? ps_par.onefile : 0;
  if (p.landscape == -1) p.landscape = ps_par.horizontal != -1 ? ps_par.horizontal : 1;
  if (p.print == -1) {
    // Without a file name the output is printed; a named file is printed only when it is neither a
    // one-file document nor being appended to.
    p.print = p.file.empty() ? 1 : (p.onefile != 0 || appending) ? 0 : 1;
  }
  if (p.postscript_command.empty() && nonempty(ps_par.command)) {
    p.postscript_command = *ps_par.command;
  }
  if (p.rasters == -1) p.rasters = ps_par.rasters;
  if (p.maximize == -1) p.maximize = ps_par.maximize;
}

// Works along the figure's own axes, then swaps back to place it on the page. For region 0 0 600
// 800, landscape, 10 by 5 inches: the usable area is 792 by 594 after the swap, the figure stays
// 720 by 360, and it lands at 120 40 480 760.
FittedFigure fit_figure(const Box& imageable, bool landscape, bool maximize, float w, float h) {
  Box r = imageable;
  float aw = static_cast<float>((r[2] - r[0]) * 0.99);
  float ah = static_cast<float>((r[3] - r[1]) * 0.99);
  w *= 72.0f;
  h *= 72.0f;
  if (landscape) std::swap(aw, ah);
  // Written as a negated test so that a NaN size also takes the whole area, as zero and negative
  // sizes do.
  if (!(w > 0)) w = aw;
  if (!(h > 0)) h = ah;
  // A figure relatively wider than the area is limited by its width, otherwise by its height;
  // scaling the other side by the same ratio keeps the proportions.
  if (w / h > aw / ah) {
    const float nw = maximize ? aw : std::min(aw, w);
    h = h * (nw / w);
    w = nw;
  } else {
    const float nh = maximize ? ah : std::min(ah, h);
    w = w * (nh / h);
    h = nh;
  }
  FittedFigure fit;
  fit.width = w;
  fit.height = h;
  if (landscape) std::swap(w, h);
  // The lower corner is centred from the old upper corner, so r[2] and r[3] may be overwritten
  // only afterwards.
  r[0] = r[0] + ((r[2] - r[0]) - w) / 2;
  r[1] = r[1] + ((r[3] - r[1]) - h) / 2;
  r[2] = r[0] + w;
  r[3] = r[1] + h;
  fit.region = r;
  return fit;
}

// An empty, reversed or NaN region fails these comparisons and is reported.
bool imageable_region_usable(const Box& r) {
  if (r[0] < r[2] && r[1] < r[3]) return true;
  dmerro(dmfmt("Illegal imageable region: %g %g %g %g", static_cast<double>(r[0]),
               static_cast<double>(r[1]), static_cast<double>(r[2]), static_cast<double>(r[3])));
  return false;
}

// Reads the loaded device block and the filled defaults; rasters must already be set, since the
// figure's raster size is computed from it.
PageFrame make_page_frame() {
  const CurrentPrinterParameters& p = *g_printer;
  PageFrame frame;
  const Box& imageable = ps_par.region;
  // Equal opposite margins make the paper's width the sum of both x edges: a region from 18 to 594
  // gives 612.
  frame.media = {0, 0, imageable[0] + imageable[2], imageable[1] + imageable[3]};
  frame.landscape = p.landscape != 0;
  frame.rasters = p.rasters;
  frame.dev_xmin = bgrp(bg_dev_xmin);
  frame.dev_ymin = bgrp(bg_dev_ymin);
  frame.dev_width = bgrp(bg_dev_xmax) - bgrp(bg_dev_xmin);
  frame.dev_height = bgrp(bg_dev_ymax) - bgrp(bg_dev_ymin);
  float w = frame.dev_width * bgrp(bg_raster_x);
  float h = frame.dev_height * bgrp(bg_raster_y);
  // Later assignments win: the device's natural size, then the host's, then the printgraph's own.
  if (ps_par.width > 0) w = ps_par.width;
  if (p.width > 0) w = p.width;
  if (ps_par.height > 0) h = ps_par.height;
  if (p.height > 0) h = p.height;
  const float h_natural = frame.dev_height * bgrp(bg_raster_y);
  const FittedFigure fit = fit_figure(imageable, p.landscape != 0, p.maximize != 0, w, h);
  frame.region = fit.region;
  // Points become raster units: at 300 rasters, a width of 360 points is 1500 units.
  const double per_point = p.rasters / 72.0;
  frame.fig_width = static_cast<float>(fit.width * per_point);
  frame.fig_height = static_cast<float>(fit.height * per_point);
  frame.point_size = page_point_size(ps_par.point_size, bgrp(bg_char_height_dev),
                                     bgrp(bg_raster_y), fit.height / 72.0f, h_natural);
  return frame;
}

Affine page_transform(const PageFrame& frame) {
  const double k = 72.0 / static_cast<double>(frame.rasters);
  const auto& r = frame.region;
  // Figure x runs up the page and figure y runs left from the right edge: (x, y) goes to (r[2] - k
  // y, r[1] + k x).
  if (frame.landscape) return {0, k, -k, 0, r[2], r[1]};
  return {k, 0, 0, k, r[0], r[1]};
}

ClipSettings current_clip_settings() {
  ClipSettings clip;
  clip.plot = {bgrp(bg_plot_x1), bgrp(bg_plot_y1), bgrp(bg_plot_x2), bgrp(bg_plot_y2)};
  clip.figure = {bgrp(bg_fig_x1), bgrp(bg_fig_y1), bgrp(bg_fig_x2), bgrp(bg_fig_y2)};
  clip.clip_to_figure = bgrp(bg_clip_to_figure);
  return clip;
}

// The figure fractions are applied first, then the plot fractions inside that result. With a 1500
// unit width, figure 0 to 1 and plot 0.1 to 0.9 give 150 to 1350.
std::array<double, 4> clip_box(const PageFrame& frame, const ClipSettings& clip) {
  // The figure's size as the page's region gives it, along its own axes.
  const auto& r = frame.region;
  const double per_point = static_cast<double>(frame.rasters) / 72.0;
  const double fig_w = (frame.landscape ? r[3] - r[1] : r[2] - r[0]) * per_point;
  const double fig_h = (frame.landscape ? r[2] - r[0] : r[3] - r[1]) * per_point;
  double x1 = clip.figure[0] * fig_w, x2 = clip.figure[2] * fig_w;
  double y1 = clip.figure[1] * fig_h, y2 = clip.figure[3] * fig_h;
  if (!(clip.clip_to_figure > 0.5f)) {
    const double cw = x2 - x1, ch = y2 - y1;
    // x2 is computed before x1 changes, because both are measured from the figure's original left
    // edge; y2 and y1 likewise.
    x2 = x1 + clip.plot[2] * cw;
    x1 = x1 + clip.plot[0] * cw;
    y2 = y1 + clip.plot[3] * ch;
    y1 = y1 + clip.plot[1] * ch;
  }
  return {x1, y1, x2, y2};
}

RasterScale raster_scale(const PageFrame& f) {
  // Filled by position, so this order must match the field order of RasterScale.
  return {f.dev_xmin, f.dev_ymin, f.dev_width, f.dev_height, f.fig_width, f.fig_height};
}

bool is_axis_rectangle(std::span<const RasterSpot> p) {
  if (p.size() != 4 && p.size() != 5) return false;
  if (p.size() == 5 && !(p[4] == p[0])) return false;
  // Opposite corners must differ in both coordinates, which rules out rectangles without width or
  // height.
  if (p[0].x == p[2].x || p[0].y == p[2].y || p[1].x == p[3].x || p[1].y == p[3].y) return false;
  // The outline may start along either axis: (0,0) (0,5) (9,5) (9,0) passes here, and its reverse
  // direction from the same corner passes the next test.
  const bool vertical_first = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  const bool horizontal_first = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  return vertical_first || horizontal_first;
}

}  // namespace vx
