// Graphic input and menus on the terminal.
#pragma once

#include <span>

namespace vx {

int zquxyz(int& ix, int& iy, int& key);
int zquxyznw(int& ix, int& iy, int& key);
void zrdpnz(std::span<float> x, std::span<float> y, int& count, int nmax);
// items[0] is the title; each item is NUL-terminated.
int zmenuz(std::span<const char* const> items, int n);
void zhookz(int code, std::span<int> a, int& na, std::span<int> b, int& nb);

}  // namespace vx
