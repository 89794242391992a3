// The text-line encoder: items are appended to a shared 256-column line
// buffer and the finished line is written to a descriptor in one piece.
#pragma once

#include <span>

#include "runtime/state.h"

namespace vx {

// Given as a width or notation, selects free format.
inline constexpr int kFreeFormat = 2139095143;

// Empty the line buffer (all blanks, length 0).
void encoder_reset();

void encs00(const char* text, int n, int quote);
void enci00(int value, int width);
void encr00(float value, int width, int decimals, int notation);
void encf00(float value, int width, int decimals);
void ence00(float value, int width, int decimals, int unused);
void rdtfmt(std::span<const float> values, int n, int& width, int& decimals, int& notation);
void zrrepz(float value, int& nint, int& ndec, int& nsig);
void zpowrz(float value, float& mantissa, int& exponent);
void prtfil(int unit);
void ptline(int unit, const char* text, int n);

// Convenience: append a value in free format.
inline void enc_int(int v) { enci00(v, kFreeFormat); }
inline void enc_real(float v) { encr00(v, kFreeFormat, kFreeFormat, kFreeFormat); }

}  // namespace vx
