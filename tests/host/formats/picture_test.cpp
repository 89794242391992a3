#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#if defined(VX_HAVE_PNG)
#include <png.h>
#endif

#include "host/formats/preview_pcl.h"
#include "host/formats/png_writer.h"
#include "host/screen/preview_regis.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::GreyImage;

#if defined(VX_HAVE_PNG)

GreyImage read_png(const std::string& path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  GreyImage out;
  if (png_image_begin_read_from_file(&img, path.c_str()) == 0) return out;
  img.format = PNG_FORMAT_GRAY;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.pixels.resize(PNG_IMAGE_SIZE(img));
  if (png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr) == 0) return GreyImage{};
  return out;
}

TEST(PngWriter, PictureReadsBackPixelForPixel) {
  GreyImage image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0, 17, 255, 128, 1, 254};
  const std::string path = vxtest::scratch_dir() + "/grey.png";
  std::string error;
  ASSERT_TRUE(vxhost::write_png(path, image, error)) << error;
  const GreyImage back = read_png(path);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, image.pixels);
}

// vxhost preview regis, run as a user runs it: the PNG holds the picture's
// greys, so another program's plot keeps its several greys and a driver
// stream its two.
TEST(RegisPreviewFile, ThePngHoldsTheGreysOfTheRegisters) {
  struct Case {
    const char* file;
    std::size_t greys;  // distinct greys in the picture
  };
  const Case cases[] = {{"gnuplot-lines16.regis", 4}, {"gnuplot-lines4.regis", 3}, {"driver-sample-vt240.regis", 2}};
  for (const auto& c : cases) {
    const std::string in = std::string(VX_SOURCE_DIR) + "/tests/host/screen/fixtures/" + c.file;
    const std::string out = vxtest::scratch_dir() + "/preview.png";
    const std::string cmd = std::string(VXHOST_PATH) + " preview regis " + in + " " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const GreyImage png = read_png(out);
    const GreyImage expected = vxhost::grey_image(vxhost::render_regis(vxtest::read_file(in)).whole_shown);
    EXPECT_EQ(png.width, expected.width) << c.file;
    EXPECT_TRUE(png.pixels == expected.pixels) << c.file;
    EXPECT_EQ(std::set<std::uint8_t>(png.pixels.begin(), png.pixels.end()).size(), c.greys) << c.file;
  }
}

#endif

TEST(PngWriter, FailuresAreMessagesNotCrashes) {
  GreyImage image;
  image.width = 1;
  image.height = 1;
  image.pixels = {0};
  std::string error;
  EXPECT_FALSE(vxhost::write_png("/nonexistent-dir/x.png", image, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  image.pixels.clear();  // fewer pixels than the size says
  EXPECT_FALSE(vxhost::write_png(vxtest::scratch_dir() + "/bad.png", image, error));
  EXPECT_FALSE(error.empty());
}

TEST(PclPreview, BlocksOfDotsBecomeGreyLevels) {
  // A 7 by 4 page: the last column of blocks is one dot wide, the last row
  // of blocks one dot high.
  vxhost::PclPage page;
  page.width = 7;
  page.height = 4;
  page.ink.assign(28, 0);
  auto ink = [&](int x, int y) { page.ink[static_cast<std::size_t>(y * 7 + x)] = 1; };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) ink(x, y);  // first block black
  ink(3, 0);                                 // one dot of nine in the second
  ink(6, 3);                                 // the corner block is that single dot
  const GreyImage image = vxhost::page_image(page, 3);
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0, 227, 255, 255, 255, 0}));
  // A factor of 1 keeps every dot.
  const GreyImage full = vxhost::page_image(page, 1);
  EXPECT_EQ(full.width, 7);
  EXPECT_EQ(full.pixels[0], 0);
  EXPECT_EQ(full.pixels[4], 255);
  EXPECT_TRUE(vxhost::page_image(vxhost::PclPage{}, 3).pixels.empty());
}

}  // namespace
