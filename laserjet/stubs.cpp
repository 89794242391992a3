// Placeholders until the LaserJet back-end is written.
#include "laserjet/laserjet.h"

namespace vx {

void hplj_zpntsz(std::span<const float>, std::span<const float>, int) {}
void hplj_ztextz(float, float, const char*, int, float) {}
void hplj_zimagz(std::span<const float>, std::span<const float>, std::span<const float>, int, int,
                 int, float, float, float) {}

}  // namespace vx
