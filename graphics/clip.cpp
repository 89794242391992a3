// lclipz: clip one segment against a rectangle given in device units.
#include <cmath>

#include "graphics/clip_box.h"
#include "graphics/graphics.h"

namespace vx {

void lclipz_edges(std::span<const float, 2> x, std::span<const float, 2> y,
                  std::span<const float, 2> xlim, std::span<const float, 2> ylim,
                  std::span<float, 2> xout, std::span<float, 2> yout, int& ncl) {
  // The input is read once, so the output may share its storage.
  const float x1 = x[0], x2 = x[1], y1 = y[0], y2 = y[1];
  xout[0] = x1;
  xout[1] = x2;
  yout[0] = y1;
  yout[1] = y2;

  const float xmin = xlim[0] < xlim[1] ? xlim[0] : xlim[1];
  const float xmax = xlim[0] < xlim[1] ? xlim[1] : xlim[0];
  const float ymin = ylim[0] < ylim[1] ? ylim[0] : ylim[1];
  const float ymax = ylim[0] < ylim[1] ? ylim[1] : ylim[0];
  // Endpoints this close outside an edge still count as inside.
  const float epsx = (xmax - xmin) * 0.0001f;
  const float epsy = (ymax - ymin) * 0.0001f;

  // NaN coordinates fail every comparison and so never make it outside.
  auto beyond = [&](float px, float py) {
    return px < xmin - epsx || px > xmax + epsx || py < ymin - epsy || py > ymax + epsy;
  };
  const bool outside = beyond(x1, y1) || beyond(x2, y2);

  // Each edge works on the endpoints as earlier edges left them, and always
  // replaces the endpoint that lies beyond it, so the direction is kept.
  int cuts = 0;
  auto cut_horizontal = [&](float edge, int k) {
    const float dx = xout[1] - xout[0];
    const float dy = yout[1] - yout[0];
    if (!(std::fabs(dy) >= epsy)) return;
    const float t = (edge - yout[0]) / dy;
    if (!(t >= 0.0f && t <= 1.0f)) return;
    const float xi = xout[0] + t * dx;
    if (!(xi >= xmin && xi <= xmax)) return;
    xout[k] = xi;
    yout[k] = edge;
    ++cuts;
  };
  auto cut_vertical = [&](float edge, int k) {
    const float dx = xout[1] - xout[0];
    const float dy = yout[1] - yout[0];
    if (!(std::fabs(dx) >= epsx)) return;
    const float t = (edge - xout[0]) / dx;
    if (!(t >= 0.0f && t <= 1.0f)) return;
    const float yi = yout[0] + t * dy;
    if (!(yi >= ymin && yi <= ymax)) return;
    xout[k] = edge;
    yout[k] = yi;
    ++cuts;
  };
  cut_horizontal(ymin, yout[1] <= yout[0] ? 1 : 0);
  cut_vertical(xmin, xout[1] <= xout[0] ? 1 : 0);
  cut_horizontal(ymax, yout[1] >= yout[0] ? 1 : 0);
  cut_vertical(xmax, xout[1] >= xout[0] ? 1 : 0);

  // A segment inside that came through unchanged is drawn as it is, even if
  // an edge "cut" it at one of its own endpoints.  (A NaN never compares
  // equal, so a segment with a NaN coordinate is rejected.)
  const bool unchanged = xout[0] == x1 && xout[1] == x2 && yout[0] == y1 && yout[1] == y2;
  if (!outside && unchanged)
    ncl = 0;
  else
    ncl = cuts == 0 ? -1 : cuts;
}

}  // namespace vx

namespace vx {

void lclipz(std::span<const float, 2> x, std::span<const float, 2> y,
            std::span<const float, 2> xlim, std::span<const float, 2> ylim,
            std::span<float, 2> xout, std::span<float, 2> yout, int& ncl) {
  // The usual segment of a plot lies well inside and needs no edge.
  const ClipBox box(xlim, ylim);
  if (box.well_inside(x[0], y[0]) && box.well_inside(x[1], y[1])) {
    const float x1 = x[0], x2 = x[1], y1 = y[0], y2 = y[1];
    xout[0] = x1;
    xout[1] = x2;
    yout[0] = y1;
    yout[1] = y2;
    ncl = 0;
    return;
  }
  lclipz_edges(x, y, xlim, ylim, xout, yout, ncl);
}

}  // namespace vx
