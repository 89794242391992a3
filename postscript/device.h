// The PostScript document as a device.
#pragma once

#include "core/device.h"
#include "postscript/backend.h"

namespace vx {

class PostScriptDevice final : public DeviceWithState<PostScriptState> {
 public:
  // Segments are not clipped (the page clips), nothing is reported, and the
  // transform is taken in double.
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
  // Characters are marked by the prolog: character() keeps the default.
  std::string_view medium() const override { return "in PostScript"; }
  bool begin_page(std::span<const float> block) override;
  void wrap_up() override;
  void abandon() override;
  // reset() closes both documents (what was written stays in their files)
  // and forgets the working state and the pen; the printgraph's document is
  // written to again.
};

Device& postscript_device();

}  // namespace vx
