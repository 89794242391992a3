// The contract every output device keeps: the terminal, the printer
// back-ends and the null device.  The display-list replays draw through it
// and never name a device; the request server names the terminal and the
// null device, and reaches a printer only through the table of methods
// (server/backends.h, core/registry.h).
#pragma once

#include <span>
#include <string_view>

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

// How a point request reads its plotting character bgrp(15).
enum class PlotCode {
  // Below 32.0 a plotting symbol, else the character the value truncates to.
  Real,
  // Truncated (NaN as 0) and cut to its low byte, read as a signed
  // character: below 32 a plotting symbol (so 128..255 are symbols too, and
  // draw nothing), else that character.
  Byte,
};

// How a point's position is tested against the clip rectangle.
enum class MarkClip {
  // The rounded position must lie in the rounded rectangle, itself held to
  // the device surface.
  Rounded,
  // The position, in reals, must not lie outside the rectangle; a NaN
  // position is not outside.
  Exact,
};

// Where the devices' rules differ, the shared drawing algorithms ask
// (graphics/draw.h).  The first three are read by every one of them; the
// rest only by mark_points, for the points it marks with a character or a
// dot.
struct DevicePolicy {
  // Lines and segments are clipped against the clip rectangle, and points
  // and characters whose reference point leaves it are left out.
  bool clips = true;
  // Count errors and what is clipped or left out are reported.
  bool reports = true;
  // How points are taken to device units.
  Precision precision = Precision::Single;

  PlotCode plot_code = PlotCode::Real;
  // A point's character is moved so that the centre of its expanded,
  // turned cell lies on the point; otherwise the device's character is
  // drawn from the point itself.
  bool cell_offset = true;
  MarkClip mark_clip = MarkClip::Rounded;
  // A point's character is turned by the character angle bgrp(48);
  // otherwise it is drawn upright.
  bool turned_marks = true;
  // Dots are drawn at line type 1 (bgrp(8) is held there while they are
  // drawn); otherwise at the line type in the block.
  bool solid_dots = true;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual DevicePolicy policy() const = 0;

  // Primitives, in device units.
  virtual void seek(DevicePoint p) = 0;
  virtual void line(DevicePoint p) = 0;
  // Character c at the pen, turned by angle degrees.  By default nothing is
  // drawn: a device whose characters are marked some other way keeps it.
  virtual void character(char c, float angle);
  virtual void flush() = 0;

  // Requests, in user units.
  virtual void lines(const PathView& path) = 0;
  virtual void segments(const SegmentsView& segments) = 0;
  virtual void points(const PathView& path) = 0;
  virtual void polygon(const PathView& path) = 0;
  virtual void text(const TextView& text) = 0;
  // By default an image draws nothing.
  virtual void image(const ImageView& image);
  // mode 2: the record is being redrawn from the display list.  By default
  // the device cannot draw either display and says so, naming itself by
  // medium(): "Cannot draw brushing display <medium>." as a status message
  // and "cannot draw spinning display <medium> yet" on standard error.  A
  // device with an empty medium() refuses both silently.
  virtual void brush(BrushEntry& entry, int mode);
  virtual void spin(SpinEntry& entry, int mode);
  // Where the device draws, as the refusals above say it ("in PostScript").
  virtual std::string_view medium() const { return {}; }

  // Recorded parameter changes: (index, value) pairs, n reals.
  virtual void change_parameters(std::span<const float> pairs, int n);
  // A page begins with the recorded block: bgrp(1..block.size()) are its
  // values.  False when the device refuses the page (the replay then stops).
  // By default the block is loaded.
  virtual bool begin_page(std::span<const float> block);
  // Back to the device's start-up state: what it has open is closed (what
  // was written stays in its files) and what it remembers is forgotten.
  virtual void reset() {}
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

// A device that keeps everything it remembers in one struct of its own;
// reset() assigns it a fresh one, which closes any file it holds.
template <class State>
class DeviceWithState : public Device {
 public:
  void reset() override { state_ = State{}; }
  constexpr State& state() { return state_; }

 private:
  State state_;
};

}  // namespace vx
