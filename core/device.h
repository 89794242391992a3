// The contract every output device keeps: the terminal, the printer
// back-ends and the null device.  The display-list replays draw through it
// and never name a device; the request server names the terminal and the
// null device, and reaches a printer only through the table of methods
// (server/backends.h, core/registry.h).
#pragma once

#include <span>

namespace vx {

struct BrushEntry;
struct SpinEntry;

// A position in device units, not yet rounded.
struct DevicePoint {
  float x = 0.0f, y = 0.0f;
};

// The arguments of a drawing request, in user units, with n as sent.
struct PathView {
  std::span<const float> x, y;
  int n = 0;
};
struct SegmentsView {
  std::span<const float> x1, y1, x2, y2;
  int n = 0;
};
struct TextView {
  float x = 0.0f, y = 0.0f;
  const char* text = nullptr;  // n characters
  int n = 0;
  float adj = 0.0f;
};
struct ImageView {
  std::span<const float> x, y, z;
  int nx = 0, ny = 0, nz = 0;
  float zlow = 0.0f, zhigh = 0.0f, missing = 0.0f;
};

// How user units become device units: in float, or in double with the
// result kept as float.
enum class Precision { Single, Wide };

// Where the devices' rules differ, the shared drawing algorithms ask.
struct DevicePolicy {
  bool clips = true;    // segments are clipped against the clip rectangle
  bool reports = true;  // count errors and points out of bounds are reported
  Precision precision = Precision::Single;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual DevicePolicy policy() const = 0;

  // Primitives, in device units.
  virtual void seek(DevicePoint p) = 0;
  virtual void line(DevicePoint p) = 0;
  virtual void character(char c, float angle) = 0;
  virtual void flush() = 0;

  // Requests, in user units.
  virtual void lines(const PathView& path) = 0;
  virtual void segments(const SegmentsView& segments) = 0;
  virtual void points(const PathView& path) = 0;
  virtual void polygon(const PathView& path) = 0;
  virtual void text(const TextView& text) = 0;
  virtual void image(const ImageView& image) = 0;
  // mode 2: the record is being redrawn from the display list.
  virtual void brush(BrushEntry& entry, int mode) = 0;
  virtual void spin(SpinEntry& entry, int mode) = 0;

  // Recorded parameter changes: (index, value) pairs, n reals.
  virtual void change_parameters(std::span<const float> pairs, int n);
  // A page begins with the recorded block bgrp(1..n); false when the device
  // refuses the page (the replay then stops).  By default the block is loaded.
  virtual bool begin_page(std::span<const float> block, int n);
  virtual void new_frame() {}
  virtual void wrap_up() {}
  // Closes and reports an output left incomplete when a replay into the
  // device is abandoned; takes no memory.
  virtual void abandon() {}
  // True once after the screen under a redraw changed.
  virtual bool newly_exposed() { return false; }
  virtual void dim() {}
  virtual void undim() {}
};

}  // namespace vx
