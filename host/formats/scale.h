// A grey picture fitted to a window: the size it is shown at, the picture
// scaled to that size, and the way back from a point of the window to a
// pixel of the picture.
#pragma once

#include <cstdint>

#include "host/formats/png_writer.h"

namespace vxhost {

// Width and height in pixels.  The window's may be far larger than any
// picture (a terminal can report what it likes), so they are 64-bit.
struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// The window a picture is fitted into: its size and the height of the text
// line that is left free below a picture smaller than the window, for the
// prompt once the picture stays behind.
struct FitWindow {
  PixelSize size;
  std::int64_t bottom_line = 0;
};

// A picture shown larger than this many times its size gains nothing a
// screen can show, and would cost a frame of tens of megabytes.
constexpr int largest_factor = 4;

// How a picture of source size is shown: at width by height.
struct PictureFit {
  int source_width = 0, source_height = 0;
  int width = 0, height = 0;
  bool operator==(const PictureFit&) const = default;
};

// The largest picture that fits the window: a whole multiple of the source
// (up to largest_factor) when one fits the window, otherwise the source made
// smaller, in proportion, to fit above the bottom line.  A window of no size
// (unknown) shows the source as it is; nothing is ever smaller than 1 by 1.
PictureFit fit_picture(int source_width, int source_height, const FitWindow& window);

// The picture at the fit's size.  A pixel of the result covers a rectangle
// of the source's pixels and takes, of their levels, the one farthest from
// the level most of the source has (its background): a line one pixel thin
// stays visible when the picture is made smaller, whichever level the
// background is.  Made larger, each source pixel becomes a block.
GreyImage scale_image(const GreyImage& source, const PictureFit& fit);

struct SourcePixel {
  int x = 0;
  int y = 0;
};

// The source pixel shown at window pixel (x, y), counted from the picture's
// upper left corner; a point outside the picture is taken at its edge.
SourcePixel source_pixel(const PictureFit& fit, std::int64_t x, std::int64_t y);

}  // namespace vxhost
