// The device-independent graphics library on top of the device primitives.
#pragma once

#include <span>

namespace vx {

// Clipping, polylines and segments.
void lclipz(std::span<const float, 2> x, std::span<const float, 2> y,
            std::span<const float, 2> xlim, std::span<const float, 2> ylim,
            std::span<float, 2> xout, std::span<float, 2> yout, int& ncl);
// The same clip edge by edge, without lclipz's shortcut for segments well
// inside (which gives the same result).
void lclipz_edges(std::span<const float, 2> x, std::span<const float, 2> y,
                  std::span<const float, 2> xlim, std::span<const float, 2> ylim,
                  std::span<float, 2> xout, std::span<float, 2> yout, int& ncl);
void zlinsz(std::span<const float> x, std::span<const float> y, int n);
void zsegsz(std::span<const float> x0, std::span<const float> y0, std::span<const float> x1,
            std::span<const float> y1, int n);
void linesz(std::span<const float> x, std::span<const float> y, int n);
void polyz(std::span<const float> x, std::span<const float> y, int n);
void zerrpz(const char* name, const char* message);
void zobdsz(const char* what, float x, float y);

// Text.
void ztextz(float x, float y, const char* text, int n, float adj);
void zcposz(float& dx, float& dy, float& size, float& cx, float& cy, int& rot);
void zcsizz();
void ztobdz(const char* text, int n, float x, float y);

// Points and plotting symbols.
void zpntsz(std::span<const float> x, std::span<const float> y, int n);
void dmarkz(std::span<const float> x, std::span<const float> y, int n, int s);

// Layout and initialisation.
void zscalz();
void zzpltz();
void spmarz(float m1, float m2, float m3, float m4);
void spptyz(const char* type);
void mxpltz();
void pbegnz(std::span<const float> list, int n);
void defltz();
void zrdszz();

}  // namespace vx
