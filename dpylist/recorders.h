// The recorders of the display list of the current page.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/bgrp.h"
#include "records/display_entry.h"

namespace vx {

// The recorders of the drawing requests keep the arrays they are given as
// the entry's own: a caller that passes its buffers by moving them (the
// command loop does) hands them over, so recording copies nothing.  Arrays
// that do not hold exactly their count are copied to it (zero beyond the
// source's end).
void dlinsz(std::vector<float> x, std::vector<float> y, int n);
void dpolyz(std::vector<float> x, std::vector<float> y, int n);
void dpntsz(std::vector<float> x, std::vector<float> y, int n);
void dsegsz(std::vector<float> x1, std::vector<float> y1, std::vector<float> x2,
            std::vector<float> y2, int n);
void dtextz(float x, float y, const char* text, int n, float adj);
// text holds the n characters and a zero byte after them.
void dtextz(float x, float y, std::vector<char> text, int n, float adj);
void ddiffz(std::vector<float> changes, int n);
void dinitz(std::span<const float> values, int n);
// The image's arrays are kept as the entry's own, cut or padded to nx, ny, nz.
ImageEntry& dimagz(ImageEntry image);
BrushEntry& dbrshz(const BrushRequest& request);
SpinEntry& dspinz(const SpinRequest& request);
void dejecz();

}  // namespace vx
