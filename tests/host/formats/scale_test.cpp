/*
 * Checks the arithmetic that fits a picture into a window, resamples it and maps a point in the
 * window back to a source pixel. A PictureFit links the three: it holds the source size and the
 * shown size, and both the scaling and the way back work from it. The tests use small pictures or
 * round sizes, so each expected value can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/formats/scale.h"

namespace {

using vxhost::fit_picture;
using vxhost::FitWindow;
using vxhost::GreyImage;
using vxhost::PictureFit;

// Two of these still add up without overflow, but one multiplied by 800 does not fit, so sizes and
// positions must be limited before they are scaled.
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 2;

TEST(Scale, FitIsAWholeMultipleWhereOneFitsElseSmallerAboveTheBottomLine) {
  struct Case {
    const char* what;
    FitWindow window;
    int width, height;
  };
  // The bottom line matters only when shrinking: 800 by 470 leaves 450 rows, and 450 * 800 / 480 =
  // 750 columns. At 640 by 480 the width is tighter, giving 640 * 480 / 800 = 384 rows.
  const Case cases[] = {
      {"unknown window: as it is", {{0, 0}, 20}, 800, 480},
      {"the screen's own size", {{800, 480}, 20}, 800, 480},
      {"just short of twice: once", {{1599, 959}, 20}, 800, 480},
      {"twice, the bottom line not kept free", {{1600, 960}, 20}, 1600, 960},
      {"a window beyond all sizes: four times", {{huge, huge}, huge}, 3200, 1920},
      {"narrower: the width decides", {{640, 480}, 20}, 640, 384},
      {"lower: above the bottom line", {{800, 470}, 20}, 750, 450},
      {"a bottom line the window cannot hold is not kept", {{800, 300}, 400}, 500, 300},
      {"one pixel", {{1, 1}, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PictureFit fit = fit_picture(800, 480, c.window);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
    EXPECT_EQ(fit.source_width, 800);
    EXPECT_EQ(fit.source_height, 480);
  }
}

// Rows of '#' and '.', each a grey level.
GreyImage picture(const std::vector<std::string>& rows, std::uint8_t hash, std::uint8_t dot) {
  GreyImage image;
  // The first row sets the width, so there must be one and the others must be as long.
  image.width = static_cast<int>(rows[0].size());
  image.height = static_cast<int>(rows.size());
  for (const auto& row : rows)
    for (const char c : row) image.pixels.push_back(c == '#' ? hash : dot);
  return image;
}

TEST(Scale, SmallerPictureKeepsOnePixelLinesOnEitherBackground) {
  // Four fifths: a pick of one source pixel in five would miss row 4 and
  // column 4.
  const std::vector<std::string> source = {
      "....#.....",
      "....#.....",
      "....#.....",
      "....#.....",
      "##########",
  };
  const std::vector<std::string> expected = {
      "...#....",
      "...#....",
      "...#....",
      "########",
  };
  // Each shown pixel spans 1.25 source pixels. Column 3 covers 3.75 to 5 and so touches source
  // columns 3 and 4; the line in 4 must win there at its full grey, not blended.
  const PictureFit fit{10, 5, 8, 4};
  // Swapping the two greys rules out a scaler that simply keeps the lightest or the darkest pixel.
  for (const auto& [line, background] : {std::pair<std::uint8_t, std::uint8_t>{0xf0, 0x10}, {0x10, 0xf0}}) {
    SCOPED_TRACE(static_cast<int>(background));
    EXPECT_EQ(vxhost::scale_image(picture(source, line, background), fit).pixels,
              picture(expected, line, background).pixels);
  }
}

TEST(Scale, WholeMultipleMakesEachPixelABlock) {
  GreyImage source;
  source.width = 3;
  source.height = 2;
  source.pixels = {1, 2, 3, 4, 5, 6};
  const GreyImage twice = vxhost::scale_image(source, PictureFit{3, 2, 6, 4});
  ASSERT_EQ(twice.width, 6);
  ASSERT_EQ(twice.height, 4);
  EXPECT_EQ(twice.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,
                                                     4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}));
}

TEST(Scale, WindowPointMapsBackToItsSourcePixelClampedToTheEdge) {
  const struct {
    PictureFit fit;
    std::int64_t x, y;
    int source_x, source_y;
  } cases[] = {
      {{800, 480, 1600, 960}, 201, 101, 100, 50},
      {{800, 480, 1600, 960}, 1599, 959, 799, 479},
      {{800, 480, 640, 384}, 320, 192, 400, 240},
      {{800, 480, 640, 384}, 639, 383, 798, 478},
      {{800, 480, 640, 384}, -5, -1000000, 0, 0},
      {{800, 480, 800, 480}, huge, huge, 799, 479},
  };
  for (const auto& c : cases) {
    const vxhost::SourcePixel p = vxhost::source_pixel(c.fit, c.x, c.y);
    EXPECT_EQ(p.x, c.source_x) << c.x;
    EXPECT_EQ(p.y, c.source_y) << c.y;
  }
}

}  // namespace
