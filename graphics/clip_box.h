// The clip rectangle as lclipz sees it, with the test for points well inside
// it: more than twice the clipper's tolerance from every edge, in double so
// that the margin is real.  A segment with both ends well inside is never
// cut (an edge's crossing parameter is then the quotient of two distances
// that differ by at least the margin, a relative 2·10^-4 of the rectangle,
// far beyond what single-precision rounding can bridge), so lclipz passes it
// through unchanged, and a caller that tests the ends itself may skip it.
#pragma once

#include <cmath>
#include <span>

namespace vx {

struct ClipBox {
  float xmin, xmax, ymin, ymax;
  double mx, my;  // the margins; 0 when the rectangle has no extent

  ClipBox(std::span<const float, 2> xlim, std::span<const float, 2> ylim)
      : xmin(xlim[0] < xlim[1] ? xlim[0] : xlim[1]),
        xmax(xlim[0] < xlim[1] ? xlim[1] : xlim[0]),
        ymin(ylim[0] < ylim[1] ? ylim[0] : ylim[1]),
        ymax(ylim[0] < ylim[1] ? ylim[1] : ylim[0]),
        mx(2.0 * static_cast<double>((xmax - xmin) * 0.0001f)),
        my(2.0 * static_cast<double>((ymax - ymin) * 0.0001f)) {
    // A margin of 0 (or NaN) leaves no point well inside: the bounds then
    // admit nothing.
    if (mx > 0.0 && my > 0.0) {
      lo_x = float_below(xmin + mx);
      hi_x = float_above(xmax - mx);
      lo_y = float_below(ymin + my);
      hi_y = float_above(ymax - my);
    }
  }

  // False for NaN coordinates and whenever a margin is 0.
  bool well_inside(float x, float y) const { return x > lo_x && x < hi_x && y > lo_y && y < hi_y; }

 private:
  // The open interval of each coordinate, edges and margins added once in
  // double.  For a float x, x > b holds exactly when x > the largest float
  // not above b (and x < b when x < the smallest float not below b), so the
  // bounds are kept as those floats and the test needs no conversion.
  static float float_below(double b) {
    const float f = static_cast<float>(b);
    return static_cast<double>(f) > b ? std::nextafter(f, -INFINITY) : f;
  }
  static float float_above(double b) {
    const float f = static_cast<float>(b);
    return static_cast<double>(f) < b ? std::nextafter(f, INFINITY) : f;
  }
  float lo_x = 1.0f, hi_x = 0.0f, lo_y = 1.0f, hi_y = 0.0f;
};

}  // namespace vx
