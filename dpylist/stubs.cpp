// Placeholders until the display list is written.
#include "dpylist/display_list.h"

namespace vx {

// The definition of the block that LiveParamsSaved fills and copies back; it starts as zeros.
std::array<float, kBgrpSize> saved_params{};

namespace {
// One object of each kind serves every call, so the references returned below stay valid until the
// program ends and all name the same entry.
BrushEntry placeholder_brush;
SpinEntry placeholder_spin;
}  // namespace

void dlinsz(std::span<const float>, std::span<const float>, int) {}
void dpolyz(std::span<const float>, std::span<const float>, int) {}
void dpntsz(std::span<const float>, std::span<const float>, int) {}
void dsegsz(std::span<const float>, std::span<const float>, std::span<const float>,
            std::span<const float>, int) {}
void dtextz(float, float, const char*, int, float) {}
void ddiffz(std::span<const float>, int) {}
void dinitz(std::span<const float>, int) {}
void dimagz(std::span<const float>, std::span<const float>, std::span<const float>, int, int, int,
            float, float, float) {}
BrushEntry& dbrshz(std::span<const float>, int, int, int, int, int, int, std::span<const int>,
                   std::span<const char>, std::span<const int>, std::span<const char>,
                   std::span<const int>, std::span<const int>, int sel_count, int) {
  // The cell is made on the first call and reused afterwards, so a caller can read sel_count
  // through the returned entry. A second call overwrites the value seen through the first call's
  // reference.
  if (!placeholder_brush.sel_count) placeholder_brush.sel_count = make_cell();
  *placeholder_brush.sel_count = sel_count;
  return placeholder_brush;
}
SpinEntry& dspinz(std::span<const float>, int, int, int, std::span<const int>,
                  std::span<const char>, char, std::span<const int>, int) {
  return placeholder_spin;
}
void dejecz() {}
// Zero is also what the replays return when there is no list to draw.
int refresh_display() { return 0; }
int to_postscript() { return 0; }
int to_laserjet() { return 0; }

}  // namespace vx
