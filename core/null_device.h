// A device that draws nothing: background mode, and the base of test
// devices that watch a few of the members.
#pragma once

#include "core/device.h"

namespace vx {

class NullDevice : public Device {
 public:
  DevicePolicy policy() const override { return {}; }
  void seek(DevicePoint) override {}
  void line(DevicePoint) override {}
  void character(char, float) override {}
  void flush() override {}
  void lines(const PathView&) override {}
  void segments(const SegmentsView&) override {}
  void points(const PathView&) override {}
  void polygon(const PathView&) override {}
  void text(const TextView&) override {}
  void image(const ImageView&) override {}
  void brush(BrushEntry&, int) override {}
  void spin(SpinEntry&, int) override {}
};

Device& null_device();

}  // namespace vx
