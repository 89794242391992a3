// Placeholders until the PostScript back-end is written.
#include "postscript/postscript.h"

namespace vx {

// Answers 0 without reading its arguments; the bodies below are empty, so these calls draw nothing
// and write nothing.
int ps_init(const float*, int) { return 0; }
void ps_zlinsz(std::span<const float>, std::span<const float>, int) {}
void ps_zpolyz(std::span<const float>, std::span<const float>, int) {}
void ps_zpntsz(std::span<const float>, std::span<const float>, int) {}
void ps_zsegsz(std::span<const float>, std::span<const float>, std::span<const float>,
               std::span<const float>, int) {}
void ps_ztextz(float, float, const char*, int, float) {}
void ps_amdiff(std::span<const float>, int) {}
void ps_zbrshz() {}
void ps_zspinz() {}
// zlo and zhi come back exactly as the caller passed them, neither exchanged nor widened.
void ps_zimagz(std::span<const float>, std::span<const float>, std::span<const float>, int, int,
               int, float&, float&, float) {}
void ps_zflshz() {}
void ps_zwrapz() {}

}  // namespace vx
