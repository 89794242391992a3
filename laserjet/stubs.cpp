// Placeholders until the LaserJet back-end is written.
#include "laserjet/laserjet.h"

namespace vx {

int hplj_init(const float*, int) { return 0; }
void hplj_zlinsz(std::span<const float>, std::span<const float>, int) {}
void hplj_zpolyz(std::span<const float>, std::span<const float>, int) {}
void hplj_zpntsz(std::span<const float>, std::span<const float>, int) {}
void hplj_zsegsz(std::span<const float>, std::span<const float>, std::span<const float>,
                 std::span<const float>, int) {}
void hplj_ztextz(float, float, const char*, int, float) {}
void hplj_amdiff(std::span<const float>, int) {}
void hplj_zbrshz() {}
void hplj_zspinz() {}
void hplj_zimagz(std::span<const float>, std::span<const float>, std::span<const float>, int, int,
                 int, float, float, float) {}
void hplj_zflshz() {}
void hplj_zwrapz() {}

}  // namespace vx
