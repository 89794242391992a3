// The terminal as a device: the ReGIS primitives, and the library's drawing
// algorithms running on them.
#pragma once

#include "core/device.h"
#include "graphics/units.h"
#include "regis/regis.h"

namespace vx {

class RegisDevice final : public DeviceWithState<TerminalState> {
 public:
  DevicePolicy policy() const override {
    return {.clips = true, .reports = true, .precision = Precision::Single};
  }
  // The terminal addresses whole device units: points are rounded.
  void seek(DevicePoint p) override { zseekz(rnd(p.x), rnd(p.y)); }
  void line(DevicePoint p) override { zlinez(rnd(p.x), rnd(p.y)); }
  void character(char c, float angle) override { zptchz(c, angle); }
  void flush() override { zflshz(); }
  void lines(const PathView& path) override;
  void segments(const SegmentsView& s) override;
  void points(const PathView& path) override;
  void polygon(const PathView& path) override;
  void text(const TextView& t) override;
  void image(const ImageView& image) override;
  void brush(BrushEntry& entry, int mode) override;
  void spin(SpinEntry& entry, int mode) override;
  void new_frame() override;
  void wrap_up() override;
  bool newly_exposed() override;
  void dim() override;
  void undim() override;
};

RegisDevice& regis_device();

}  // namespace vx
