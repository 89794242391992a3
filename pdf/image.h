// Images: cell values mapped onto the image colour table and painted as an
// indexed image object, as the PostScript page paints them.
#pragma once

#include "core/device.h"
#include "pdf/state.h"

namespace vx {

// The cells whose values arrived: the whole rows as one image, and the
// cells of a last row cut short as an image of their own in the place they
// have in the grid.
void pdf_draw_image(PdfState& s, const ImageView& m);

}  // namespace vx
