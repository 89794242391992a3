// Placeholders until the graphics library is written.
#include "graphics/graphics.h"
#include "graphics/symbols.h"

namespace vx {

void lclipz(std::span<const float, 2>, std::span<const float, 2>, std::span<const float, 2>,
            std::span<const float, 2>, std::span<float, 2>, std::span<float, 2>, int& ncl) {
  // A negative count makes draw_polyline and draw_segments treat a segment passed here as
  // rejected, so neither draws it. The output spans keep what the caller put there, which is zeros
  // in clip_segment.
  ncl = -1;
}
void zlinsz(std::span<const float>, std::span<const float>, int) {}
void zsegsz(std::span<const float>, std::span<const float>, std::span<const float>,
            std::span<const float>, int) {}
void linesz(std::span<const float>, std::span<const float>, int) {}
void polyz(std::span<const float>, std::span<const float>, int) {}
void zerrpz(const char*, const char*) {}
void zobdsz(const char*, float, float) {}
void ztextz(float, float, const char*, int, float) {}
void zcposz(float& dx, float& dy, float& size, float& cx, float& cy, int& rot) {
  // Every output is assigned, so a caller that passes uninitialised variables still reads defined
  // values.
  dx = dy = size = cx = cy = 0.0f;
  rot = 0;
}
void zcsizz() {}
void ztobdz(const char*, int, float, float) {}
void zpntsz(std::span<const float>, std::span<const float>, int) {}
void dmarkz(std::span<const float>, std::span<const float>, int, int) {}
// The block's transform and clip rectangle stay as they were.
void zscalz() {}
void zzpltz() {}
void spmarz(float, float, float, float) {}
void spptyz(const char*) {}
void mxpltz() {}
void pbegnz(std::span<const float>, int) {}
// Writes nothing to the block and calls none of the layout routines.
void defltz() {}
void zrdszz() {}
void mark_symbols(std::span<const float>, std::span<const float>, int, int,
                  const SymbolRoutines&) {}

}  // namespace vx
