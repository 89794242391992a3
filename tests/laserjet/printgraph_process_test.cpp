// A LaserJet printgraph through the real driver: the "s" request writes a
// PCL file whose page has ink where the plot is.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/formats/pcl_reader.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// Ink dots of the page within a square of side 2r around a logical-page position.
int ink_near(const vxhost::PclPage& page, int x, int y, int r) {
  int n = 0;
  for (int j = y - r; j < y + r; ++j)
    for (int i = x - r; i < x + r; ++i) n += page.at(i + page.left, j);
  return n;
}

// The PCL position of a user point of the initial block at 75 dpi in
// portrait: device 61.5 + 706 x, 76.5 + 301 y on a surface of 799 by 439
// units fitted to 599 by 329 dots, centred on the page below a 60-unit margin.
struct PclPoint {
  int x, y;
};
PclPoint pcl_of(float ux, float uy) {
  const double dx = 61.5 + 706.0 * ux, dy = 76.5 + 301.0 * uy;
  const int X = static_cast<int>(dx / 799.0 * 599.0 + 0.5);
  const int Y = 794 - static_cast<int>(dy / 439.0 * 329.0 + 232 + 0.5);
  return {4 * X, 4 * Y + 60};
}

class PrintgraphProcess : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = vxtest::scratch_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  vxhost::DriverOptions options() const {
    vxhost::DriverOptions o = vxtest::driver_options();
    o.env_set.push_back("BATCH=1");  // recorded, not drawn on the terminal
    o.working_dir = dir_;
    return o;
  }

  void draw(Driver& d) {
    const float none[1] = {0};
    d.init_with(none);
    const float x[2] = {0.25f, 0.75f}, y[2] = {0.25f, 0.75f};
    ASSERT_EQ(d.lines(x, y).reply, 'L');
    const float px[4] = {0.05f, 0.15f, 0.15f, 0.05f}, py[4] = {0.8f, 0.8f, 0.9f, 0.9f};
    ASSERT_EQ(d.polygon(px, py).reply, 'G');
  }

  static vxhost::PclPage decode(const std::string& bytes) {
    vxhost::PclPage page;
    std::string error;
    EXPECT_TRUE(vxhost::decode_pcl(bytes, page, error)) << error;
    return page;
  }

  static void expect_plot(const vxhost::PclPage& page) {
    EXPECT_EQ(page.pages, 1);
    EXPECT_FALSE(page.landscape);
    const PclPoint mid = pcl_of(0.5f, 0.5f);
    EXPECT_GT(ink_near(page, mid.x, mid.y, 12), 0) << "the line's middle";
    const PclPoint away = pcl_of(0.75f, 0.25f);
    EXPECT_EQ(ink_near(page, away.x, away.y, 40), 0) << "nothing off the line";
    const PclPoint fill = pcl_of(0.1f, 0.85f);
    EXPECT_EQ(ink_near(page, fill.x, fill.y, 20), 40 * 40) << "the solid polygon";
  }

  std::string dir_;
};

TEST_F(PrintgraphProcess, OptionStringChoosesTheLaserJetAndTheFile) {
  Driver d(options());
  draw(d);
  EXPECT_EQ(d.printgraph("0 -1 0 75 -1 0 0 0 laserjet '' plot.lj '' letter"), 's');
  d.close_requests();
  d.wait_exit();
  const std::string bytes = vxtest::read_file(dir_ + "/plot.lj");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(0, 4), "\033E\033&");
  expect_plot(decode(bytes));
  EXPECT_NE(d.terminal_output().find("Generated output file \"plot.lj\"."), std::string::npos);
}

TEST_F(PrintgraphProcess, MethodFromTheEnvironmentAndAGeneratedName) {
  vxhost::DriverOptions o = options();
  o.env_set.push_back("VX_PRINTGRAPH_METHOD=laserjet");
  o.env_set.push_back("VX_PRINT_ORIENTATION=portrait");
  Driver d(o);
  draw(d);
  EXPECT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 '' '' '' '' ''"), 's');
  EXPECT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 '' '' '' '' ''"), 's');
  d.close_requests();
  d.wait_exit();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/lj.out.0002.lj"));
  expect_plot(decode(vxtest::read_file(dir_ + "/lj.out.0001.lj")));
  const std::string messages = d.terminal_output();
  EXPECT_NE(messages.find("Starting to make laserjet file.\n"), std::string::npos);
  EXPECT_NE(messages.find("Generated output file \"lj.out.0002.lj\"."), std::string::npos);
}

// One raster transfer of the file: "\e*p<x>x<y>Y\e*r1A\e*b<n>W", n bytes, "\e*rB".
struct Transfer {
  int x = 0, y = 0;
  std::string bytes;
};

// The file as its job header, resolution, raster transfers and the final
// reset, every byte accounted for; false when anything else is in it.
bool split_raster_file(const std::string& file, std::vector<Transfer>& out) {
  const std::string head = "\033E\033&l2A\033&l0o0E\0339\033*t75R";
  if (file.rfind(head, 0) != 0 || !file.ends_with("\033E")) return false;
  std::size_t pos = head.size();
  const std::size_t end = file.size() - 2;
  while (pos < end) {
    Transfer t;
    int n = 0, used = 0;
    if (std::sscanf(file.c_str() + pos, "\033*p%dx%dY\033*r1A\033*b%dW%n", &t.x, &t.y, &n, &used) != 3 ||
        used == 0 || n < 1)
      return false;
    pos += static_cast<std::size_t>(used);
    if (pos + static_cast<std::size_t>(n) + 4 > end) return false;
    t.bytes = file.substr(pos, static_cast<std::size_t>(n));
    pos += static_cast<std::size_t>(n);
    if (file.compare(pos, 4, "\033*rB") != 0) return false;
    pos += 4;
    out.push_back(t);
  }
  return pos == end;
}

// The user x of the initial block that lands in the middle of bitmap byte b
// (dot 8b + 4) at 75 dpi in portrait.
float user_x_of_byte(int b) {
  const double dx = (8.0 * b + 4) * 799.0 / 599.0;
  return static_cast<float>((dx - 61.5) / 706.0);
}

// Two vertical lines a given number of blank bytes apart, through the real
// driver: at 30 blank bytes every row is one transfer of 32 bytes, at 31 and
// at 32 two transfers of one byte each.  The file holds nothing but the
// header, those transfers and the reset, so its size is exact as well.
TEST_F(PrintgraphProcess, RowRunsAreCutAtExactlyThirtyOneBlankBytes) {
  const int first = 7;
  for (const int gap : {30, 31, 32, 33}) {
    SCOPED_TRACE(testing::Message() << "gap " << gap);
    const int second = first + gap + 1;
    Driver d(options());
    const float none[1] = {0};
    d.init_with(none);
    const float y[2] = {0.2f, 0.6f};
    for (const int b : {first, second}) {
      const float x[2] = {user_x_of_byte(b), user_x_of_byte(b)};
      ASSERT_EQ(d.lines(x, y).reply, 'L');
    }
    const std::string name = "gap" + std::to_string(gap) + ".lj";
    ASSERT_EQ(d.printgraph("0 -1 0 75 -1 0 0 0 laserjet '' " + name + " '' letter"), 's');
    d.close_requests();
    d.wait_exit();
    const std::string file = vxtest::read_file(dir_ + "/" + name);
    std::vector<Transfer> transfers;
    ASSERT_TRUE(split_raster_file(file, transfers)) << "not header, transfers and reset only";
    // A dot in the middle of a byte is the bit 0x08; the byte's PCL x is 32 b.
    const std::string dot(1, '\x08');
    std::set<int> rows;
    if (gap < 31) {
      const std::string run = dot + std::string(static_cast<std::size_t>(gap), '\0') + dot;
      for (const Transfer& t : transfers) {
        EXPECT_EQ(t.x, 32 * first);
        EXPECT_EQ(t.bytes, run);
        EXPECT_TRUE(rows.insert(t.y).second) << "row " << t.y << " twice";
      }
    } else {
      ASSERT_EQ(transfers.size() % 2, 0u);
      for (std::size_t i = 0; i < transfers.size(); i += 2) {
        EXPECT_EQ(transfers[i].x, 32 * first);
        EXPECT_EQ(transfers[i + 1].x, 32 * second);
        EXPECT_EQ(transfers[i].y, transfers[i + 1].y);
        EXPECT_EQ(transfers[i].bytes, dot);
        EXPECT_EQ(transfers[i + 1].bytes, dot);
        EXPECT_TRUE(rows.insert(transfers[i].y).second) << "row " << transfers[i].y << " twice";
      }
    }
    // The lines cover 0.4 of the 301-unit plot height: about 90 rows of 4 PCL units.
    EXPECT_GT(rows.size(), 80u);
    EXPECT_LT(rows.size(), 100u);
  }
}

}  // namespace
