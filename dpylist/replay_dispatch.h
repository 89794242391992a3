// The drawing entries that every replay (the terminal redraw and the printer
// back-ends) hands to its target in the same way.  A target offers lines,
// polygon, points, segments, text and image with the recorded arguments.
#pragma once

#include <type_traits>

#include "records/display_entry.h"

namespace vx {

// The drawing entries; the parameter, brush, spin and unknown entries are
// treated by each replay its own way.
template <class R>
inline constexpr bool is_drawing_entry_v =
    std::is_same_v<R, LinesEntry> || std::is_same_v<R, PolygonEntry> ||
    std::is_same_v<R, PointsEntry> || std::is_same_v<R, SegmentsEntry> ||
    std::is_same_v<R, TextEntry> || std::is_same_v<R, ImageEntry>;

// Draw a drawing entry through target.
template <class Target, class Record>
void replay_drawing(const Target& target, Record& record) {
  using R = std::remove_cvref_t<Record>;
  static_assert(is_drawing_entry_v<R>);
  if constexpr (std::is_same_v<R, LinesEntry>) {
    target.lines(record.x, record.y, record.n);
  } else if constexpr (std::is_same_v<R, PolygonEntry>) {
    target.polygon(record.x, record.y, record.n);
  } else if constexpr (std::is_same_v<R, PointsEntry>) {
    target.points(record.x, record.y, record.n);
  } else if constexpr (std::is_same_v<R, SegmentsEntry>) {
    target.segments(record.x1, record.y1, record.x2, record.y2, record.n);
  } else if constexpr (std::is_same_v<R, TextEntry>) {
    target.text(record.x, record.y, record.text.data(), record.n, record.adj);
  } else if constexpr (std::is_same_v<R, ImageEntry>) {
    target.image(record.x, record.y, record.z, record.nx, record.ny, record.nz, record.zlow,
                 record.zhigh, record.missing);
  }
}

}  // namespace vx
