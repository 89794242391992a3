// LaserJet images: runs of equal grey level sent as PCL rectangle fills.
#pragma once

namespace vx {

inline constexpr int kImageGreyLevels = 6;

// Shading percentage of a grey level (trunc(|level|) mod 9) and the PCL
// pattern type it is sent with: 0 solid black, 2 shading.
int lj_level_shading(float level);
int lj_shading_pattern(int shading);

// The pending rectangle of one row of cells, in device units.
void lj_rect_begin_row();
void lj_rect_add(int x0, int y0, int x1, int y1, int level);
void lj_rect_flush();
// Send the rectangle between two device corners with the shading of bgrp(10).
void lj_fill_rect(int x0, int y0, int x1, int y1);

}  // namespace vx
