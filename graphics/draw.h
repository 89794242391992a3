// The library's drawing algorithms, written once over a device: polylines
// and segments through the clipper, points marked with characters, text
// placed character by character, and the plotting symbols.  Each device
// passes itself; what differs between devices comes from its policy().
#pragma once

#include <algorithm>
#include <array>

#include "core/bgrp.h"
#include "core/counts.h"
#include "core/device.h"
#include "core/transform.h"
#include "graphics/clip_box.h"
#include "graphics/graphics.h"

namespace vx {

// The block's transform to device units, read once for a run of points, in
// the device's precision.
struct DeviceMap {
  Transform t = Transform::current();
  Precision precision = Precision::Single;
  DevicePoint operator()(float x, float y) const {
    return precision == Precision::Wide ? t.wide_point(x, y) : t.point(x, y);
  }
  float x(float v) const { return precision == Precision::Wide ? t.wide_x(v) : t.x(v); }
  float y(float v) const { return precision == Precision::Wide ? t.wide_y(v) : t.y(v); }
};

// One segment through the clipper, against the clip rectangle of the block.
struct ClippedSegment {
  std::array<float, 2> x, y;
  int ncl;
};
ClippedSegment clip_segment(DevicePoint a, DevicePoint b);

// A polyline: every segment transformed, clipped and drawn; a segment that
// leaves the clip rectangle is reported (on a device that reports).  On a
// device that does not clip, one move and a vector to every later point.
// bgrp(6), bgrp(7) become the last point.  Dev is the device's own type, so
// the calls of a final device are direct.
template <class Dev>
void draw_polyline(Dev& dev, const PathView& path) {
  const DevicePolicy policy = dev.policy();
  const std::span<const float> x = path.x, y = path.y;
  const int n = count_within(path.n, {x.size(), y.size()});
  if (n < 2) {
    dev.flush();
    if (policy.reports) zerrpz("zlinsz", "Needs at least 2 points");
    return;
  }
  // Nothing in the loop changes the block's transform or clip rectangle.
  const DeviceMap device{.precision = policy.precision};
  DevicePoint b = device(x[0], y[0]);
  if (!policy.clips) {
    dev.seek(b);
    for (int k = 1; k < n; ++k) dev.line(device(x[k], y[k]));
    bgrp(bg_last_x) = x[n - 1];
    bgrp(bg_last_y) = y[n - 1];
    dev.flush();
    return;
  }
  // Segments whose ends are both well inside pass the clipper unchanged, so
  // they skip it; each end is tested once.
  const std::array<float, 2> xlim{bgrp(bg_clip_xmin), bgrp(bg_clip_xmax)};
  const std::array<float, 2> ylim{bgrp(bg_clip_ymin), bgrp(bg_clip_ymax)};
  const ClipBox box(xlim, ylim);
  bool b_inside = box.well_inside(b.x, b.y);
  // A vector continues from the pen after any segment that was drawn: a
  // clipped one ends with its own move and vector, so the string is open
  // again.  Only a rejected segment leaves the next one to start with a move.
  bool pen_at_b = false;
  for (int k = 1; k < n; ++k) {
    const DevicePoint a = b;
    const bool a_inside = b_inside;
    b = device(x[k], y[k]);
    b_inside = box.well_inside(b.x, b.y);
    if (a_inside && b_inside) {
      if (!pen_at_b) dev.seek(a);
      dev.line(b);
      pen_at_b = true;
      continue;
    }
    const ClippedSegment c = clip_segment(a, b);
    if (c.ncl == 0) {
      if (!pen_at_b) dev.seek({c.x[0], c.y[0]});
      dev.line({c.x[1], c.y[1]});
      pen_at_b = true;
    } else {
      if (policy.reports) {
        dev.flush();
        zobdsz("Lines", x[k], y[k]);
      }
      if (c.ncl > 0) {
        dev.seek({c.x[0], c.y[0]});
        dev.line({c.x[1], c.y[1]});
      }
      pen_at_b = c.ncl > 0;
    }
  }
  bgrp(bg_last_x) = x[n - 1];
  bgrp(bg_last_y) = y[n - 1];
  dev.flush();
}

// Disconnected segments, each a move and a vector; clipped and reported as
// the device's policy says.  bgrp(6), bgrp(7) become the last end.
template <class Dev>
void draw_segments(Dev& dev, const SegmentsView& s) {
  const DevicePolicy policy = dev.policy();
  const int n = count_within(s.n, {s.x1.size(), s.y1.size(), s.x2.size(), s.y2.size()});
  if (n < 1) {
    dev.flush();
    if (policy.reports) zerrpz("zsegsz", "Number of points not positive");
    return;
  }
  const DeviceMap device{.precision = policy.precision};
  for (int k = 0; k < n; ++k) {
    const DevicePoint a = device(s.x1[k], s.y1[k]);
    const DevicePoint b = device(s.x2[k], s.y2[k]);
    if (!policy.clips) {
      dev.seek(a);
      dev.line(b);
      continue;
    }
    const ClippedSegment c = clip_segment(a, b);
    if (c.ncl != 0 && policy.reports) {
      dev.flush();
      zobdsz("Line segments", s.x1[k], s.y1[k]);
    }
    if (c.ncl >= 0) {
      dev.seek({c.x[0], c.y[0]});
      dev.line({c.x[1], c.y[1]});
    }
  }
  bgrp(bg_last_x) = s.x2[n - 1];
  bgrp(bg_last_y) = s.y2[n - 1];
  dev.flush();
}

// How a device draws the plotting symbols.
struct SymbolStyle {
  float default_size = 0.0f;  // inches, used when bgrp(128) is not greater than 0
  bool marks_drawn = false;   // each outline and fill sets the drawn flag
};

// Points marked with the plotting character bgrp(15): a device character
// centred on each point, a dot, or a plotting symbol (below 32).  As the
// device's policy says, the points are taken to device units in its
// precision, a character whose reference point leaves the clip rectangle is
// left out (when it clips) and reported (when it reports); a count below 1
// is reported too.  The policy's point properties say how bgrp(15) is read,
// whether the cell offset applies and the character is turned, how the
// clip test is made and whether dots are solid.  Symbols are drawn in the
// given style; by default in the terminal's ({default_symbol_size(), true}).
void mark_points(Device& dev, const PathView& path);
void mark_points(Device& dev, const PathView& path, const SymbolStyle& symbols);

// A string placed character by character from its reference point, with
// the policy's first three properties as mark_points reads them: the first
// character left out is reported.
void place_text(Device& dev, const TextView& text);

// The plotting symbols' size when bgrp(128) does not set one, in character
// heights, and in inches.
inline constexpr float kSymbolHeights = 0.4f;
inline float default_symbol_size() { return kSymbolHeights * bgrp(bg_char_height_in); }

// Where the next string continues after a string of n characters set from
// (x, y) with adjustment adj, one character advance (zcposz) past the centre
// of its last character: bgrp(bg_text_end_x), bgrp(bg_text_end_y), in user
// units, worked out in the given precision.
void set_text_end(float x, float y, int n, float adj, Precision precision);

// Symbol s (nothing outside 0..18) at the points: outlines through
// dev.lines, fills through dev.polygon.
void mark_symbols(Device& dev, const PathView& path, int s, const SymbolStyle& style);

}  // namespace vx
