// The PDF document as a device.
#pragma once

#include "core/device.h"
#include "pdf/state.h"

namespace vx {

class PdfDevice final : public DeviceWithState<PdfState> {
 public:
  // As the PostScript device: segments are not clipped (the page clips),
  // nothing is reported, and the transform is taken in double.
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
  std::string_view medium() const override { return "in PDF"; }
  bool begin_page(std::span<const float> block) override;
  void wrap_up() override;
  void abandon() override;
};

Device& pdf_device();

}  // namespace vx
