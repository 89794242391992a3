// The terminal as a device: the ReGIS primitives and the graphics library's
// drawing on them.
#pragma once

#include "core/device.h"

namespace vx {

class RegisDevice final : public Device {
 public:
  DevicePolicy policy() const override { return {true, true, Precision::Single}; }
  void seek(DevicePoint p) override;
  void line(DevicePoint p) override;
  void character(char c, float angle) override;
  void flush() override;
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

Device& regis_device();

}  // namespace vx
