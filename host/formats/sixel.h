// Sixel images: a screen encoded for a terminal that draws sixel graphics,
// and the decoder that reads such an image back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/formats/bitmap.h"

namespace vxhost {

// A sixel image of the picture (of a screen: grey_image), one pixel a
// sixel dot, a colour register for each grey level in it.  Without previous (or with a previous picture of another size) every
// pixel is painted; otherwise only the bands of six rows that differ from
// previous are, and of each only the columns from its first change to its
// last: the others are skipped and keep the terminal's pixels (the image's
// background is transparent).  Empty when nothing changed.
std::string encode_sixel(const GreyImage& image, const GreyImage* previous = nullptr);

struct SixelImage {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // colour register a pixel, -1 where nothing was painted
  std::array<std::array<int, 3>, 256> colours{};  // red, green, blue in percent
  bool lit(int x, int y) const;  // painted with a colour brighter than half
};

// Decode the image of one device control string "\eP...q...\e\\" (the
// string starts at its escape; the terminator may be missing).  Nothing when
// it is not a sixel string.
std::optional<SixelImage> decode_sixel(std::string_view dcs);

// The sixel strings in a stream, each from its escape through its
// terminator.
std::vector<std::string_view> sixel_strings(std::string_view stream);

}  // namespace vxhost
