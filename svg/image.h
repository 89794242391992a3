// Images as rectangles of equal colour, laid out as the PostScript
// document's image samples are.
#pragma once

#include "core/device.h"
#include "svg/page.h"

namespace vx::svg {

void image(SvgState& s, const ImageView& m);

}  // namespace vx::svg
