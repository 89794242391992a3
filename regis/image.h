// Terminal images and the terminal's answers to requests it cannot serve.
#pragma once

#include <span>

#include "core/device.h"

namespace vx {

struct BrushEntry;
struct SpinEntry;

void zimagz(const ImageView& image);
void zimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z, int nx,
            int ny, int nz, float zlow, float zhigh, float missing);
void fillrect(int x0, int y0, int x1, int y1);
void zscolz(int n, std::span<const int> a, std::span<const int> b, std::span<const int> c,
            std::span<const int> d);
// Brush and spin work on the display-list record's own fields.
void zbrshz(BrushEntry& entry, const int& mode);
void zspinz(SpinEntry& entry, const int& mode);

}  // namespace vx
