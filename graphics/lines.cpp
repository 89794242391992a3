// The clipper step shared by the polyline and segment algorithms.
#include "graphics/draw.h"

namespace vx {

ClippedSegment clip_segment(DevicePoint a, DevicePoint b) {
  const std::array<float, 2> xin{a.x, b.x}, yin{a.y, b.y};
  const std::array<float, 2> xlim{bgrp(bg_clip_xmin), bgrp(bg_clip_xmax)};
  const std::array<float, 2> ylim{bgrp(bg_clip_ymin), bgrp(bg_clip_ymax)};
  ClippedSegment c{};
  lclipz(xin, yin, xlim, ylim, c.x, c.y, c.ncl);
  return c;
}

}  // namespace vx
