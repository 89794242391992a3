// The page content: beginning and ending a page, the graphics state written
// lazily (a parameter reaches the content when a request draws after it
// changed), and raster units.
#pragma once

#include <string_view>

#include "pdf/state.h"

namespace vx {

// Where device point (xd, yd) lies in raster units of the figure, rounded
// to the nearest unit as the PostScript page body places it.
RasterSpot pdf_raster_of(const PageFrame& frame, float xd, float yd);

// A request draws: its page is begun when none is, and the parameters that
// changed since the last request are written (ending an open path first).
void pdf_begin_request(PdfState& s);
// Bytes of the page's content.
void pdf_content(PdfPage& page, std::string_view bytes);
// Stroke the open path, if any.
void pdf_end_path(PdfState& s);
// The page's content stream and page object.
void pdf_end_page(PdfState& s);

}  // namespace vx
