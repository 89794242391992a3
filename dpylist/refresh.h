// The redraw of the display list on the terminal, with the seams through
// which it reaches the terminal and the printer back-ends.
#pragma once

#include <span>

#include "records/entries.h"

namespace vx {

// What the redraw module remembers.
struct RefreshState {
  int can_refresh = 1;       // refresh_display does nothing while 0
  int refreshing_now = 0;    // 1 while refresh_display replays the list
  int redisplay_brush = 0;   // brush entries are redrawn only while non-zero
  int redisplay_spin = 0;    // the same for spin entries
};
extern RefreshState refresh_state;

using PathOp = void (*)(std::span<const float>, std::span<const float>, int);
using SegmentsOp = void (*)(std::span<const float>, std::span<const float>,
                            std::span<const float>, std::span<const float>, int);
using TextOp = void (*)(float, float, const char*, int, float);
using ImageOp = void (*)(std::span<const float>, std::span<const float>, std::span<const float>,
                         int, int, int, float, float, float);

// The operations the terminal redraw calls.
struct TerminalTarget {
  void (*eject)();
  void (*flush)();
  int (*newly_exposed)();
  PathOp lines, polygon, points;
  SegmentsOp segments;
  TextOp text;
  ImageOp image;
  void (*brush)(BrushEntry&, const int& mode);
  void (*spin)(SpinEntry&, const int& mode);
};

// The terminal through the graphics library and the ReGIS primitives.
extern const TerminalTarget regis_target;

// The redraw steps on any target; refresh_display uses regis_target.
int redraw_on(const TerminalTarget& target);

// The operations a printer replay calls.  image receives copies of the
// recorded range, so a back-end that corrects it leaves the entry alone.
struct PrinterBackend {
  int (*init)(const float* params, int n);
  PathOp lines, polygon, points;
  SegmentsOp segments;
  TextOp text;
  void (*amdiff)(std::span<const float> pairs, int n);
  void (*brush)();
  void (*spin)();
  ImageOp image;
  void (*flush)();
  void (*wrap)();
};

extern const PrinterBackend postscript_backend;
extern const PrinterBackend laserjet_backend;

// The printer replay steps on any back-end; to_postscript and to_laserjet
// use the two above.
int replay_to_printer(const PrinterBackend& backend);

}  // namespace vx
