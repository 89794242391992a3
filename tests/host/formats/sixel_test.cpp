#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/screen/preview_regis.h"
#include "host/formats/sixel.h"

namespace {

TEST(Sixel, ScreenRoundTripsPixelForPixel) {
  // Runs of every length, lone pixels, lit and dark bands, the last rows.
  vxhost::Screen s;
  unsigned seed = 12345;
  for (std::size_t k = 0; k < s.pixels.size(); ++k) {
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>(k) / s.width;
    const int on =
        y < 60 ? 0 : y < 120 ? 1 : y < 400 ? ((seed >> 16) % 7 == 0) : (static_cast<int>(k) % s.width) / 9 % 2;
    s.pixels[k] = static_cast<std::uint8_t>(on * 3);  // white on black
  }
  for (const bool narrow : {false, true}) {
    if (narrow) {
      s.width = 768;
      s.pixels.resize(static_cast<std::size_t>(768 * 480));
    }
    const auto image = vxhost::decode_sixel(vxhost::encode_sixel(vxhost::grey_image(s)));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, s.width);
    ASSERT_EQ(image->height, s.height);
    int differ = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) differ += image->lit(x, y) != s.at(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(std::count(image->pixels.begin(), image->pixels.end(), -1), 0);
  }
  // A blank screen is small: one run a band.
  EXPECT_LT(vxhost::encode_sixel(vxhost::grey_image(vxhost::Screen{})).size(), 1000u);
}

// Every grey of the picture, the four registers under a changed map and
// the two marks, comes back in its own colour.
TEST(Sixel, EachGreyOfTheScreenIsAColourOfItsOwn) {
  vxhost::Screen s;
  s.levels[1] = 0x40;
  s.levels[2] = 0xc8;
  for (std::size_t k = 0; k < s.pixels.size(); ++k)
    s.pixels[k] = static_cast<std::uint8_t>((k / 7 + k / 800 / 5) % 6);
  const auto image = vxhost::decode_sixel(vxhost::encode_sixel(vxhost::grey_image(s)));
  ASSERT_TRUE(image.has_value());
  const auto grey = vxhost::grey_image(s);
  int differ = 0;
  for (std::size_t k = 0; k < grey.pixels.size(); ++k) {
    const int c = image->pixels[k];
    ASSERT_GE(c, 0) << k;
    const auto& rgb = image->colours[static_cast<std::size_t>(c)];
    const int expected = grey.pixels[k] * 100 / 255;
    differ += rgb[0] == rgb[1] && rgb[1] == rgb[2] && std::abs(rgb[0] - expected) <= 1 ? 0 : 1;
  }
  EXPECT_EQ(differ, 0);
}

// A cross-hair marks a pixel in the grey farthest from its own, so that it
// shows on any register and under any map.
TEST(Sixel, InvertedPixelsStandOutOnEveryGrey) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> map;
    std::uint8_t pixel;
    int grey;  // after the mark
  };
  const Case cases[] = {
      {"black", {0x10, 0x5a, 0xa6, 0xf0}, 0, 0xf0},
      {"white", {0x10, 0x5a, 0xa6, 0xf0}, 3, 0x10},
      {"dark grey", {0x10, 0x5a, 0xa6, 0xf0}, 1, 0xf0},
      {"light grey", {0x10, 0x5a, 0xa6, 0xf0}, 2, 0x10},
      {"one grey everywhere, light", {0xa0, 0xa0, 0xa0, 0xa0}, 2, 0x00},
      {"one grey everywhere, dark", {0x30, 0x30, 0x30, 0x30}, 0, 0xff},
      {"greys too close", {0x70, 0x80, 0x90, 0x78}, 1, 0x00},
  };
  for (const auto& c : cases) {
    vxhost::Screen s;
    std::copy(c.map.begin(), c.map.end(), s.levels.begin());
    std::fill(s.pixels.begin(), s.pixels.end(), c.pixel);
    s.invert(5, 7);
    s.invert(-1, 7);
    s.invert(800, 480);
    const auto grey = vxhost::grey_image(s);
    EXPECT_EQ(grey.pixels[7 * 800 + 5], c.grey) << c.what;
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), c.pixel), 800 * 480 - 1) << c.what;
  }
}

TEST(Sixel, DecoderReadsRepeatsBandsAndColours) {
  const std::string dcs = "\x1bP0;1;0q\"1;1;5;7#1;2;100;100;100#1!4~@$#0;2;0;0;0?~-#1A\x1b\\";
  const auto image = vxhost::decode_sixel(dcs);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 8);  // the second band's dot lies below the declared 7
  for (int y = 0; y < 6; ++y) {
    EXPECT_TRUE(image->lit(0, y));
    EXPECT_FALSE(image->lit(1, y));  // painted over in the dark colour
    EXPECT_EQ(image->pixels[static_cast<std::size_t>(y * 5 + 1)], 0);
    EXPECT_TRUE(image->lit(3, y));
  }
  EXPECT_TRUE(image->lit(4, 0));
  EXPECT_FALSE(image->lit(4, 1));
  EXPECT_EQ(image->pixels[static_cast<std::size_t>(6 * 5 + 0)], -1);
  EXPECT_TRUE(image->lit(0, 7));
  EXPECT_FALSE(vxhost::decode_sixel("\x1bPpP[1,1]\x1b\\").has_value());
  const std::string stream = "text\x1bPpS(E)\x1b\\" + dcs + "\x1b[H" + dcs;
  const auto found = vxhost::sixel_strings(stream);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], dcs);
}

}  // namespace
