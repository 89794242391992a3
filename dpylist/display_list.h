// The display list of the current page, its recorders, the redraw and the
// printer replays.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/bgrp.h"
#include "dpylist/display_entry.h"

namespace vx {

// Scratch copy of the live block kept by the new-page handling and replays.
extern std::array<float, kBgrpSize> saved_params;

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
ImageEntry& dimagz(std::vector<float> x, std::vector<float> y, std::vector<float> z, int nx,
                   int ny, int nz, float zlow, float zhigh, float missing);
BrushEntry& dbrshz(std::span<const float> data, int nr, int nc, int bp1, int bp2, int clen,
                   int rlen, std::span<const int> col_offsets, std::span<const char> col_text,
                   std::span<const int> row_offsets, std::span<const char> row_text,
                   std::span<const int> work, std::span<const int> sel, int sel_count, int flag);
SpinEntry& dspinz(std::span<const float> data, int nr, int nc, int clen,
                  std::span<const int> col_offsets, std::span<const char> col_text, char axis,
                  std::span<const int> sel, int flag);
void dejecz();

// Redraw on the terminal and the printer replays.
int refresh_display();
int to_postscript();
int to_laserjet();

}  // namespace vx
