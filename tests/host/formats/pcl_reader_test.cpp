// The PCL reader paints what a printer prints: landscape raster rows where
// an interpreter puts them, and rectangle fills only on the page and only
// with sizes a printer takes.
#include <gtest/gtest.h>

#include <string>

#include "host/formats/pcl_reader.h"

namespace {

vxhost::PclPage decode(const std::string& bytes) {
  vxhost::PclPage page;
  std::string error;
  EXPECT_TRUE(vxhost::decode_pcl(bytes, page, error)) << error;
  return page;
}

std::string landscape_job(const std::string& body) {
  return "\033E\033&l2A\033&l1o0E\0339" + body + "\033E";
}

TEST(PclReader, LandscapeRasterDotsEndAtTheRowPosition) {
  // Rows advance to the left in landscape: a dot of a 75 dpi row covers the
  // four units up to and including its position, and the next row lies left
  // of it.
  for (const int dpi : {75, 100, 150, 300}) {
    SCOPED_TRACE(dpi);
    const int step = 300 / dpi;
    const int x = 1000, y = 500;
    const vxhost::PclPage page = decode(landscape_job(
        "\033*t" + std::to_string(dpi) + "R\033*p" + std::to_string(x) + "x" + std::to_string(y) +
        "Y\033*r1A\033*b1W\x80\033*b1W\x80\033*rB"));
    ASSERT_TRUE(page.landscape);
    const int left = page.left;
    EXPECT_TRUE(page.at(x + left, y));
    EXPECT_TRUE(page.at(x - step + 1 + left, y + step - 1));
    EXPECT_FALSE(page.at(x + 1 + left, y));
    EXPECT_FALSE(page.at(x + left, y + step));
    // The second row.
    EXPECT_TRUE(page.at(x - step + left, y));
    EXPECT_TRUE(page.at(x - 2 * step + 1 + left, y));
    EXPECT_FALSE(page.at(x - 2 * step + left, y));
  }
}

TEST(PclReader, RectangleFillsArePaintedOnThePageOnly) {
  int all = 0;
  {
    // A shading far larger than the page: only the page is painted.
    const vxhost::PclPage page =
        decode(landscape_job("\033*p-20000x-20000Y\033*c32767a32767b50g2P"));
    ASSERT_EQ(page.rects.size(), 1u);
    for (const std::uint8_t v : page.ink) all += v;
    EXPECT_NEAR(all, 0.5 * static_cast<double>(page.ink.size()), 0.01 * static_cast<double>(page.ink.size()));
  }
  // Sizes a printer does not take are read but not painted.
  for (const char* size : {"-40a40b", "40a-40b", "40000a40b", "40a40000b"}) {
    SCOPED_TRACE(size);
    const vxhost::PclPage page = decode(landscape_job(std::string("\033*p500x500Y\033*c") + size + "100g0P"));
    ASSERT_EQ(page.rects.size(), 1u);
    int ink = 0;
    for (const std::uint8_t v : page.ink) ink += v;
    EXPECT_EQ(ink, 0);
  }
  // A black fill covers exactly its rectangle.
  const vxhost::PclPage page = decode(landscape_job("\033*p500x400Y\033*c40a20b100g0P"));
  EXPECT_TRUE(page.at(500 + page.left, 400));
  EXPECT_TRUE(page.at(539 + page.left, 419));
  EXPECT_FALSE(page.at(540 + page.left, 400));
  EXPECT_FALSE(page.at(500 + page.left, 420));
}

}  // namespace
