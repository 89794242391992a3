// The display list of the current page, its recorders, the redraw and the
// printer replays.
#pragma once

#include <array>
#include <span>

#include "core/bgrp.h"
#include "dpylist/entries.h"

namespace vx {

// Scratch copy of the live block kept by the new-page handling and replays.
extern std::array<float, kBgrpSize> saved_params;

void dlinsz(std::span<const float> x, std::span<const float> y, int n);
void dpolyz(std::span<const float> x, std::span<const float> y, int n);
void dpntsz(std::span<const float> x, std::span<const float> y, int n);
void dsegsz(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
            std::span<const float> y2, int n);
void dtextz(float x, float y, const char* text, int n, float adj);
void ddiffz(std::span<const float> changes, int n);
void dinitz(std::span<const float> values, int n);
void dimagz(std::span<const float> x, std::span<const float> y, std::span<const float> z, int nx,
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
