// The LaserJet back-end: operations called by the printer replay.
#pragma once

#include <span>

#include "core/device.h"

namespace vx {

int hplj_init(std::span<const float> block);
void hplj_zpolyz(std::span<const float> x, std::span<const float> y, int n);
void hplj_ztextz(float x, float y, const char* text, int n, float adj);
void hplj_zimagz(const ImageView& image);
void hplj_zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                 int nx, int ny, int nz, float zlow, float zhigh, float missing);
void hplj_zflshz();
void hplj_zwrapz();
// Closes and reports a file left incomplete by an abandoned printgraph.
void hplj_abandon();

}  // namespace vx
