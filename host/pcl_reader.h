// A reader of the PCL subset that the driver writes: job reset, page size,
// orientation, raster resolution, cursor positions, raster rows and
// rectangle fills with shading.  It turns a file into the printed page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxhost {

struct PclPage {
  int width = 0;   // dots at 300 dpi across the physical page
  int height = 0;  // dots at 300 dpi down the physical page
  std::vector<std::uint8_t> ink;  // width * height, 1 where the page is black
  int pages = 0;                  // form feeds seen
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
  }
};

// Decode the first page; false with a message when the bytes are not PCL of this subset.
bool decode_pcl(std::string_view bytes, PclPage& page, std::string& error);

}  // namespace vxhost
