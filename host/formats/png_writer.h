// Writing 8-bit grey pictures as PNG files.
#pragma once

#include <cstdint>
#include <vector>
#include <string>

namespace vxhost {

// A grey picture, one byte a pixel, rows from the top.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height
};

// Write the picture to path; false with a message in error when the file
// cannot be written or the program was built without PNG support.
bool write_png(const std::string& path, const GreyImage& image, std::string& error);

// The picture's PNG file in memory, in out; false with a message in error
// when the picture has no pixels or the program was built without PNG
// support.
bool encode_png(const GreyImage& image, std::string& out, std::string& error);

}  // namespace vxhost
