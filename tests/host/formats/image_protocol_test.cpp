/*
 * Checks how grey pictures are turned into terminal image sequences, by decoding what was sent and
 * comparing pixels. Sixel output is tested first as a plain function, whole and as changes against
 * an earlier picture, then through FrameEncoder, which remembers the last frame and so depends on
 * the order of calls. Kitty and iTerm2 output is taken apart by the test support code, after
 * removing the tmux wrapping where there is one. Sixel colours pass through percentages, so those
 * comparisons allow for rounding or round both sides alike, while PNG pictures must match exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/formats/image_protocol.h"
#include "host/formats/sixel.h"
#include "support/image_frames.h"

namespace {

using vxhost::FrameEncoder;
using vxhost::GreyImage;
using vxhost::ImageProtocol;

// A picture of a few grey levels in noise, stripes and flat areas.
GreyImage picture(int width, int height, unsigned seed) {
  const std::uint8_t levels[] = {0x10, 0x40, 0x80, 0xc0, 0xf0};
  GreyImage g{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A linear congruential step, with unsigned wrap-around as its modulus. It makes the same
      // picture for the same seed on every run, and the shift below skips the low bits, which
      // repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      // Noise in the top third, stripes 7 pixels wide in the middle, one flat level below, so that
      // short runs, regular runs and full-width runs all occur.
      const unsigned pick = y < height / 3 ? (seed >> 16) % 5 : y < 2 * height / 3 ? static_cast<unsigned>(x / 7) % 5 : 0;
      g.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = levels[pick];
    }
  return g;
}

// The grey a decoded sixel pixel shows, back from its register's percent.
int grey_at(const vxhost::SixelImage& image, int x, int y) {
  const int c = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
  // Negative means the sixel data left this pixel unpainted. Returning -1 keeps it apart from
  // black, which is 0.
  if (c < 0) return -1;
  // Rounds to the nearest level: 0x10 is 16, about 6 percent, and comes back as (6 * 255 + 50) /
  // 100 = 15.
  return (image.colours[static_cast<std::size_t>(c)][0] * 255 + 50) / 100;
}

TEST(ImageProtocol, Base64AndTmuxWrapping) {
  // Lengths 0 to 5 go through each kind of padding. The last pair has bytes above 0x7f, which
  // would go wrong if taken as signed, and needs the digit for 63.
  const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                          {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},   {"fooba", "Zm9vYmE="},
                                                          {"\xff\xfe", "//4="}};
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(vxhost::base64(std::string_view(plain)), coded);
    EXPECT_EQ(vxtest::from_base64(coded), plain);
  }
  // Every escape inside the wrapper is doubled, including the one in the closing string
  // terminator; the wrapper's own two are not.
  EXPECT_EQ(vxhost::tmux_wrap("\x1b_Ga=T;QQ==\x1b\\"), "\x1bPtmux;\x1b\x1b_Ga=T;QQ==\x1b\x1b\\\x1b\\");
  // One sequence ends with a string terminator and the other with BEL, and both travel in a single
  // wrapper. The text around it has to come through untouched.
  const std::string sequences = "\x1bP0;1;0q#0!5~\x1b\\\x1b]1337;File=inline=1:QQ==\a";
  const auto back = vxtest::tmux_unwrap("\x1b[H" + vxhost::tmux_wrap(sequences) + "x");
  EXPECT_TRUE(back.well_formed);
  EXPECT_EQ(back.wrapped, 1u);
  EXPECT_EQ(back.stream, "\x1b[H" + sequences + "x");
}

// Every grey level keeps a register of its own, every pixel painted.
TEST(ImageProtocol, WholeSixelFrameKeepsEveryLevel) {
  const GreyImage g = picture(97, 41, 7);  // a last band of five rows
  const auto image = vxhost::decode_sixel(vxhost::encode_sixel(g));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, g.width);
  ASSERT_EQ(image->height, g.height);
  int differ = 0;
  // One percent is 2.55 levels, so a difference of up to 2 is rounding. The levels lie at least 48
  // apart, so a mixed-up register still shows, and so does an unpainted pixel, whose -1 is far
  // from the darkest level, 16.
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      differ += std::abs(grey_at(*image, x, y) - g.pixels[static_cast<std::size_t>(y * g.width + x)]) > 2 ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

// A frame of the changes, decoded onto the frame before, is the new
// picture; bands without a change are not painted at all.
TEST(ImageProtocol, ChangedBandsPaintedOntoThePreviousAreTheWholeFrame) {
  const GreyImage before = picture(120, 60, 3);
  // The picture as the terminal shows it, its greys through the
  // registers' percent.
  auto shown_whole = [](const GreyImage& g) {
    GreyImage shown{g.width, g.height, std::vector<std::uint8_t>(g.pixels.size(), 0)};
    vxtest::paint(shown, *vxhost::decode_sixel(vxhost::encode_sixel(g)));
    return shown;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels given another level
    std::vector<int> unpainted_bands;
    bool small;  // costs less than a fifth of the whole frame
  };
  // Sixty rows make ten bands of six: row 20 is in band 3, rows 13 and 16 in band 2, row 53 in
  // band 8 and rows 54 and 59 in band 9. The second case changes both ends of a band, so no small
  // size is asked of it.
  const Case cases[] = {
      {"one pixel", {{50, 20}}, {0, 1, 2, 4, 5, 6, 7, 8, 9}, true},
      {"first column and last column of one band", {{0, 13}, {119, 16}}, {0, 1, 3, 4, 5, 6, 7, 8, 9}, false},
      {"the last row, across two bands", {{5, 59}, {6, 54}, {7, 53}}, {0, 1, 2, 3, 4, 5, 6, 7}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GreyImage after = before;
    for (const auto& [x, y] : c.changed) {
      auto& p = after.pixels[static_cast<std::size_t>(y * after.width + x)];
      // Always a real change, and to a level the picture's palette already has.
      p = p == 0xf0 ? 0x10 : 0xf0;
    }
    const std::string partial = vxhost::encode_sixel(after, &before);
    const auto image = vxhost::decode_sixel(partial);
    ASSERT_TRUE(image.has_value());
    GreyImage shown = shown_whole(before);
    vxtest::paint(shown, *image);
    EXPECT_EQ(shown.pixels, shown_whole(after).pixels);
    // Bands below the last change are looked up too, so a partial frame must still decode to the
    // full height of 60 rows.
    for (const int band : c.unpainted_bands)
      for (int y = band * 6; y < band * 6 + 6; ++y)
        for (int x = 0; x < image->width; ++x) ASSERT_EQ(grey_at(*image, x, y), -1) << x << "," << y;
    if (c.small) {
      EXPECT_LT(partial.size() * 5, vxhost::encode_sixel(after).size());
    }
  }
  EXPECT_EQ(vxhost::encode_sixel(before, &before), "");  // nothing changed
  const GreyImage other = picture(100, 60, 3);           // another size: whole
  const auto whole = vxhost::decode_sixel(vxhost::encode_sixel(other, &before));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(std::count(whole->pixels.begin(), whole->pixels.end(), -1), 0);
}

// The encoder keeps what it sent: whole frames when asked or after
// forget(), changes otherwise; kitty and iTerm2 always send the picture.
TEST(ImageProtocol, FramesOfEachProtocol) {
  const GreyImage first = picture(300, 200, 11);  // noise: a PNG of many chunks
  GreyImage second = first;
  // Inverting gives a grey that is none of the five levels, so the change also brings in a new
  // colour.
  second.pixels[5] ^= 0xff;
  std::string error;

  FrameEncoder sixel({ImageProtocol::Sixel, false});
  // Whole although not asked for, since a new encoder has no earlier frame to compare with.
  const std::string a = sixel.frame(first, false, error);
  EXPECT_TRUE(sixel.last_was_whole());
  const std::string b = sixel.frame(second, false, error);
  EXPECT_FALSE(sixel.last_was_whole());
  EXPECT_LT(b.size() * 5, a.size());
  EXPECT_EQ(sixel.frame(second, false, error), "");
  EXPECT_FALSE(sixel.last_was_whole());  // still only the changes on the terminal
  EXPECT_EQ(sixel.frame(second, true, error).size(), vxhost::encode_sixel(second).size());
  EXPECT_TRUE(sixel.last_was_whole());
  sixel.forget();
  // Byte for byte the very first frame: after forget() nothing of the frames in between may
  // influence the output.
  EXPECT_EQ(sixel.frame(first, false, error), a);

  for (const bool tmux : {false, true}) {
    SCOPED_TRACE(tmux ? "in tmux" : "plain");
    FrameEncoder kitty({ImageProtocol::Kitty, tmux});
    // Sent only so that the encoder has an earlier frame; the next one must be complete all the
    // same.
    kitty.frame(first, false, error);
    const std::string sent = kitty.frame(second, false, error);
    const auto unwrapped = vxtest::tmux_unwrap(sent);
    EXPECT_TRUE(unwrapped.well_formed);
    EXPECT_EQ(unwrapped.wrapped > 0, tmux);
    const auto images = vxtest::kitty_images(unwrapped.stream);
    ASSERT_EQ(images.size(), 1u);
    const auto& k = images[0];
    EXPECT_TRUE(k.ended);
    EXPECT_TRUE(k.payload_ok);
    EXPECT_LE(k.largest_chunk, vxhost::kitty_chunk);
    // Ensures that there is a chunk in the middle as well as a last one, so both m=1 and m=0 are
    // seen among the later chunks.
    EXPECT_GE(k.later_keys.size(), 2u);
    for (const auto& keys : k.later_keys) EXPECT_TRUE(keys == "q=2,m=1" || keys == "q=2,m=0") << keys;
    EXPECT_EQ(k.later_keys.back(), "q=2,m=0");
    // The commas on both sides make each key match as a whole; without them "i=1" would also be
    // found in "i=12".
    for (const char* key : {"a=T", "i=1", "p=1", "q=2", "C=1", "m=1"})
      EXPECT_NE(("," + k.keys + ",").find("," + std::string(key) + ","), std::string::npos) << k.keys;
    const auto shown = vxtest::kitty_picture(k);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->pixels, second.pixels);
    EXPECT_EQ(shown->width, second.width);

    FrameEncoder iterm2({ImageProtocol::Iterm2, tmux});
    const auto images2 = vxtest::iterm2_images(vxtest::tmux_unwrap(iterm2.frame(second, false, error)).stream);
    ASSERT_EQ(images2.size(), 1u);
    EXPECT_TRUE(images2[0].file_ok);
    // Compared as one string, so the order of the arguments counts too. The size is that of the
    // decoded file, not of its base64 text.
    EXPECT_EQ(images2[0].arguments, "inline=1;size=" + std::to_string(images2[0].file.size()) +
                                        ";width=300px;height=200px;preserveAspectRatio=0");
    const auto png = vxtest::decode_png(images2[0].file);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->pixels, second.pixels);
  }
}

}  // namespace
