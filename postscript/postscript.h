// The PostScript back-end: operations called by the printer replay.
#pragma once

#include <span>

namespace vx {

int ps_init(std::span<const float> block);
void ps_zlinsz(std::span<const float> x, std::span<const float> y, int n);
void ps_zpolyz(std::span<const float> x, std::span<const float> y, int n);
void ps_zpntsz(std::span<const float> x, std::span<const float> y, int n);
void ps_ztextz(float x, float y, const char* text, int n, float adj);
// zlo and zhi are corrected in place (exchanged, widened when equal).
void ps_zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z,
               int nx, int ny, int nz, float& zlo, float& zhi, float na);
void ps_zflshz();
void ps_zwrapz();
// Closes and reports a document left incomplete by an abandoned printgraph.
void ps_abandon();

}  // namespace vx
