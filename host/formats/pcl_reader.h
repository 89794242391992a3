// A reader of the PCL subset that the driver writes: job reset, page size,
// orientation, raster resolution, cursor positions, raster rows and
// rectangle fills with shading.  It turns a file into the printed page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxhost {

// A rectangle fill as the file gave it: corner in PCL units of the logical
// page, size (a size outside 0..32767 is kept here but not painted, as a
// printer ignores it), shading and pattern type.
struct PclRect {
  int x = 0, y = 0, width = 0, height = 0;
  int shading = 0, pattern = 0;
};

struct PclPage {
  int width = 0;   // dots at 300 dpi across the physical page
  int height = 0;  // dots at 300 dpi down the physical page
  std::vector<std::uint8_t> ink;  // width * height, 1 where the page is black
  int pages = 0;                  // pages ended: form feeds, or resets after marks
  // In the orientation of the first page (landscape: wider than high).  A
  // logical-page position (x, y) in PCL units is ink dot (x + left, y).
  bool landscape = false;
  int left = 0;                   // offset of the logical page on the paper
  int paper = 2;                  // PCL page size code of the first page
  int resolution = 75;            // last raster resolution seen
  std::vector<PclRect> rects;     // rectangle fills of the first page
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
  }
};

// Decode the first page; false with a message when the bytes are not PCL of this subset.
bool decode_pcl(std::string_view bytes, PclPage& page, std::string& error);

}  // namespace vxhost
