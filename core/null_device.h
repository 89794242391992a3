// A device that draws nothing: background mode, and the base of test
// devices that watch a few of the members.  It names no medium, so it
// refuses brushing and spinning silently.
#pragma once

#include "core/device.h"

namespace vx {

class NullDevice : public Device {
 public:
  DevicePolicy policy() const override { return {}; }
  void seek(DevicePoint) override {}
  void line(DevicePoint) override {}
  void flush() override {}
  void lines(const PathView&) override {}
  void segments(const SegmentsView&) override {}
  void points(const PathView&) override {}
  void polygon(const PathView&) override {}
  void text(const TextView&) override {}
};

Device& null_device();

}  // namespace vx
