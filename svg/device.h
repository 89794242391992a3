// The SVG page as a device.
#pragma once

#include "core/device.h"
#include "svg/page.h"

namespace vx {

class SvgDevice final : public DeviceWithState<SvgState> {
 public:
  // As the PostScript document: segments are not clipped (the page's clip
  // path clips), nothing is reported, and the transform is taken in double.
  DevicePolicy policy() const override {
    return {.clips = false, .reports = false, .precision = Precision::Wide};
  }
  void seek(DevicePoint p) override;
  void line(DevicePoint p) override;
  void flush() override;
  void lines(const PathView& path) override;
  void segments(const SegmentsView& s) override;
  void points(const PathView& path) override;
  void polygon(const PathView& path) override;
  void text(const TextView& t) override;
  void image(const ImageView& image) override;
  // Characters are SVG text: character() keeps the default.
  std::string_view medium() const override { return "in SVG"; }
  bool begin_page(std::span<const float> block) override;
  void wrap_up() override;
  void abandon() override;
  // reset() closes the page's file (what was written stays in it) and
  // forgets the page.
};

Device& svg_device();

}  // namespace vx
