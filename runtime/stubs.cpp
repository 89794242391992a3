// Placeholders until the encoder is written.
#include "runtime/encode.h"

namespace vx {

char encbfc[kLineColumns];
int encbfl = 0;

void encoder_reset() {}
void encs00(const char*, int, int) {}
void enci00(int, int) {}
void encr00(float, int, int, int) {}
void encf00(float, int, int) {}
void ence00(float, int, int, int) {}
// The reference arguments are not assigned here or in the next two functions, so the caller's
// variables keep their earlier values.
void rdtfmt(std::span<const float>, int, int&, int&, int&) {}
void zrrepz(float, int&, int&, int&) {}
void zpowrz(float, float&, int&) {}
void prtfil(int) {}
void ptline(int, const char*, int) {}
void lfill(int, std::span<int>, int) {}
void concat(char*, int, const char*, int, int) {}
// Gives a blank for every position; the string is not read, so neither argument matters.
char jgetch(const char*, int) { return ' '; }
void jputch(char*, int, char) {}

}  // namespace vx
