// Pictures of LaserJet pages.
#pragma once

#include "host/formats/pcl_reader.h"
#include "host/formats/png_writer.h"

namespace vxhost {

// The page as black ink on white paper, reduced by an integer factor: each
// picture pixel is the mean of a factor by factor block of dots (blocks at
// the right and bottom edges are cut short by the page).
GreyImage page_image(const PclPage& page, int factor);

// A 300 dpi page shown at 100 dpi.
constexpr int pcl_preview_factor = 3;

}  // namespace vxhost
