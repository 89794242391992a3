// The LaserJet page as a device.
#pragma once

#include "core/device.h"
#include "laserjet/page.h"

namespace vx {

class LaserJetDevice final : public DeviceWithState<LaserJetState> {
 public:
  // Segments are clipped, nothing is reported, and the transform is taken
  // in double.  A point's plotting character is read as a byte; its
  // stroke-font character is drawn upright from the point itself, kept
  // when the point is not outside the clip rectangle in reals; dots are
  // drawn at the block's line type.
  DevicePolicy policy() const override {
    return {.clips = true,
            .reports = false,
            .precision = Precision::Wide,
            .plot_code = PlotCode::Byte,
            .cell_offset = false,
            .mark_clip = MarkClip::Exact,
            .turned_marks = false,
            .solid_dots = false};
  }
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
  std::string_view medium() const override { return "on the LaserJet"; }
  bool begin_page(std::span<const float> block) override;
  void wrap_up() override;
  void abandon() override;
  // reset() closes the PCL output (what was written stays in the file),
  // releases the page bitmap and returns every setting to its start-up
  // value.
};

Device& laserjet_device();

}  // namespace vx
