// Text strings and the characters and dots that mark points, as SVG text
// and circles, placed as the PostScript document places them.
#pragma once

#include <span>

#include "core/device.h"
#include "svg/page.h"

namespace vx::svg {

// A string from its reference point (user units) with adjustment adj.
void text(SvgState& s, const TextView& t);
// The points marked with plotting character p (32 or above, a character
// code; "." a dot), in user units.
void mark_with_character(SvgState& s, const PathView& path);

}  // namespace vx::svg
