// The device-independent graphics library on top of the device primitives.
#pragma once

#include <span>

namespace vx {

// Clipping and the reports of the drawing algorithms (graphics/draw.h).
void lclipz(std::span<const float, 2> x, std::span<const float, 2> y,
            std::span<const float, 2> xlim, std::span<const float, 2> ylim,
            std::span<float, 2> xout, std::span<float, 2> yout, int& ncl);
// The same clip edge by edge, without lclipz's shortcut for segments well
// inside (which gives the same result).
void lclipz_edges(std::span<const float, 2> x, std::span<const float, 2> y,
                  std::span<const float, 2> xlim, std::span<const float, 2> ylim,
                  std::span<float, 2> xout, std::span<float, 2> yout, int& ncl);
void zerrpz(const char* name, const char* message);
void zobdsz(const char* what, float x, float y);

// Text.
void zcposz(float& dx, float& dy, float& size, float& cx, float& cy, int& rot);
void zcsizz();
void ztobdz(const char* text, int n, float x, float y);

// Layout and initialisation.
void zscalz();
void zzpltz();
void spmarz(float m1, float m2, float m3, float m4);
void spptyz(const char* type);
void mxpltz();
void defltz();
void zrdszz();

}  // namespace vx
