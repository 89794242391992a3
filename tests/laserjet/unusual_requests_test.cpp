// Unusual but legal requests still give LaserJet pages a printer prints as
// drawn: every rectangle fill with sizes a printer accepts, a valid
// orientation command that matches the page, and the page kept whole.
// Each row drives the real driver and reads its file back with our reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/cli/demo.h"
#include "host/formats/pcl_reader.h"
#include "support/driver_fixture.h"

namespace {

struct Row {
  const char* name;
  const char* orientation_word;  // first word of the option string
  bool landscape;                // the page that word must give
  std::function<void(vxhost::Driver&, const vxhost::Block&)> draw;
};

// An image of two rows at the top of the range; the boundaries are given.
void image(vxhost::Driver& d, std::vector<float> x, std::vector<float> y) {
  const std::vector<float> z((x.size() - 1) * (y.size() - 1), 10.0f);
  ASSERT_EQ(d.image(x, y, z, 0, 10, -1), 'i');
}

const Row kRows[] = {
    {"the ordinary demo plot", "0", false,
     [](vxhost::Driver& d, const vxhost::Block& b) { vxhost::draw_demo_plot(d, b); }},
    {"an image whose rows rise", "0", false,
     [](vxhost::Driver& d, const vxhost::Block&) { image(d, {0.2f, 0.5f, 0.8f}, {0.2f, 0.5f, 0.8f}); }},
    {"an image whose rows fall, boundaries right to left", "0", false,
     [](vxhost::Driver& d, const vxhost::Block&) { image(d, {0.8f, 0.5f, 0.2f}, {0.8f, 0.5f, 0.2f}); }},
    {"an image far beyond the page", "0", false,
     [](vxhost::Driver& d, const vxhost::Block&) { image(d, {-1e4f, 0.5f, 1e4f}, {-1e4f, 0.5f, 1e4f}); }},
    {"orientation word 1", "1", true,
     [](vxhost::Driver& d, const vxhost::Block&) { image(d, {0.2f, 0.5f, 0.8f}, {0.2f, 0.5f, 0.8f}); }},
    {"orientation word 2", "2", true,
     [](vxhost::Driver& d, const vxhost::Block&) { image(d, {0.2f, 0.5f, 0.8f}, {0.2f, 0.5f, 0.8f}); }},
    {"orientation word -7", "-7", true,
     [](vxhost::Driver& d, const vxhost::Block&) { image(d, {0.2f, 0.5f, 0.8f}, {0.2f, 0.5f, 0.8f}); }},
};

vxhost::PclPage decode(const std::string& bytes) {
  vxhost::PclPage page;
  std::string error;
  EXPECT_TRUE(vxhost::decode_pcl(bytes, page, error)) << error;
  return page;
}

int ink_of(const vxhost::PclPage& page) {
  int n = 0;
  for (const std::uint8_t v : page.ink) n += v;
  return n;
}

class LaserJetUnusual : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = vxtest::scratch_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<vxhost::Driver> start() {
    vxhost::DriverOptions o = vxtest::driver_options();
    o.env_set.push_back("BATCH=1");  // recorded, not drawn on the terminal
    o.working_dir = dir_;
    return std::make_unique<vxhost::Driver>(o);
  }

  // A printgraph into a file of its own; its bytes.
  std::string printgraph(vxhost::Driver& d, const std::string& orientation, const std::string& name) {
    const std::string file = dir_ + "/" + name;
    EXPECT_EQ(d.printgraph(orientation + " 0 0 -1 0 0 0 0 laserjet '' '" + file + "' '' ''"), 's');
    EXPECT_EQ(d.sync(), 'W');
    return vxtest::read_file(file);
  }

  void check_row(const Row& row, const std::string& name);

  std::string dir_;
};

// One row; a failed assertion ends this row only.
void LaserJetUnusual::check_row(const Row& row, const std::string& name) {
  auto d = start();
  const float device[1] = {0};
  const vxhost::Block block = d->init_with(device);
  row.draw(*d, block);
  const std::string bytes = printgraph(*d, row.orientation_word, name);
  const std::string command = row.landscape ? "\033&l1o0E" : "\033&l0o0E";
  EXPECT_NE(bytes.find(command), std::string::npos);
  const vxhost::PclPage page = decode(bytes);
  EXPECT_EQ(page.landscape, row.landscape);
  ASSERT_FALSE(page.rects.empty());
  for (const vxhost::PclRect& r : page.rects) {
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_LE(r.width, 32767);
    EXPECT_LE(r.height, 32767);
    // On the page.
    EXPECT_GE(r.x + page.left, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + page.left + r.width, page.width);
    EXPECT_LE(r.y + r.height, page.height);
  }
  // The first fill is painted where it lies.
  const vxhost::PclRect& first = page.rects.front();
  int ink = 0;
  for (int y = first.y; y < first.y + first.height; ++y)
    for (int x = first.x; x < first.x + first.width; ++x) ink += page.at(x + page.left, y);
  EXPECT_GT(ink, 0);
}

TEST_F(LaserJetUnusual, RectanglesOrientationAndPage) {
  int file = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    check_row(row, "page" + std::to_string(++file) + ".lj");
  }
}

TEST_F(LaserJetUnusual, AnEmptyTextKeepsThePageAsDrawn) {
  auto d = start();
  const float device[1] = {0};
  d->init_with(device);
  const float x[] = {0.1f, 0.9f, 0.5f}, y[] = {0.1f, 0.5f, 0.9f};
  ASSERT_EQ(d->lines(x, y).reply, 'L');
  ASSERT_EQ(d->text(0.2f, 0.2f, 0.0f, "before").reply, 'T');
  const vxhost::PclPage before = decode(printgraph(*d, "0", "before.lj"));
  ASSERT_EQ(d->text(0.5f, 0.5f, 0.0f, "").reply, 'T');
  const vxhost::PclPage after = decode(printgraph(*d, "0", "after.lj"));
  EXPECT_GT(ink_of(before), 0);
  EXPECT_EQ(after.pages, 1);
  EXPECT_TRUE(after.ink == before.ink);
}

}  // namespace
