// An image request whose boundary counts promise far more cells than its
// values fill: every device draws only the cells whose values arrived, so
// what it writes is bounded by what the request brought.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/formats/pcl_reader.h"
#include "host/cli/postscript_settings.h"
#include "postscript/render.h"
#include "support/driver_fixture.h"

namespace {

namespace fs = std::filesystem;
using vxhost::Driver;

// Device parameters without the new-frame pause, two text lines at the top.
const float kNoPause[4] = {0, 1, 2, -470};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// What "m" "t" writes: after it, everything written before it has been
// collected from the terminal.
const std::string kWrapUp = "\x1b[2J\x1bPpS(E)\x1b\\\x1b[;r";

void settle(Driver& d) {
  const Driver::Mode m = d.mode('t');
  ASSERT_EQ(m.reply, 'm');
  ASSERT_TRUE(d.wait_terminal(kWrapUp));
}

// 65,537 by 65,537 boundaries (2^32 cells of 0.4 by 0.4, the first one on
// the page) and one value: half a megabyte of request.
TEST(BoundedImage, OneValueOfAHugeGridIsOneCellOnEveryDevice) {
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  Driver d(o);
  d.init_with(kNoPause);
  vxhost::PostScriptSettings settings;
  settings.image_colours = {4, 3, std::vector<float>(12, 0.5f)};
  std::string error;
  ASSERT_TRUE(vxhost::send_postscript_settings(d, settings, error)) << error;
  const float lx[2] = {0.1f, 0.9f}, ly[2] = {0.5f, 0.5f};
  ASSERT_EQ(d.lines(lx, ly).reply, 'L');
  const std::string ps_options = "-1 -1 0 -1 -1 0 0 0 postscript '' ";
  const std::string lj_options = "0 -1 0 75 -1 0 0 0 laserjet '' ";
  ASSERT_EQ(d.printgraph(ps_options + "before.ps '' ''"), 's');
  ASSERT_EQ(d.printgraph(lj_options + "before.lj '' letter"), 's');

  std::vector<float> edges(65537);
  for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = 0.1f + 0.4f * static_cast<float>(i);
  settle(d);
  d.clear_terminal();
  const std::vector<float> z = {7.5f};
  ASSERT_EQ(d.image(edges, edges, z, 0, 10, -999), 'i');
  settle(d);
  // On the terminal: one rectangle, then the move back to the corner.
  std::string drawn = d.terminal_output();
  ASSERT_TRUE(drawn.ends_with(kWrapUp));
  drawn.resize(drawn.size() - kWrapUp.size());
  EXPECT_LT(drawn.size(), 200u) << drawn;
  EXPECT_EQ(count(drawn, "V(B)"), 1u) << drawn;

  ASSERT_EQ(d.printgraph(ps_options + "after.ps '' ''"), 's');
  ASSERT_EQ(d.printgraph(lj_options + "after.lj '' letter"), 's');
  d.close_requests();
  EXPECT_EQ(d.wait_exit(), 0);

  // The document is the one before with one image of one sample.
  const std::string before = vxtest::read_file(dir + "/before.ps");
  const std::string after = vxtest::read_file(dir + "/after.ps");
  ASSERT_FALSE(before.empty());
  EXPECT_LT(after.size(), before.size() + 200);
  EXPECT_EQ(count(after, "SImage\n"), 1u);
  EXPECT_NE(after.find("1 1 4\n%%BeginData: 2 Hex Lines\nSImage\n"), std::string::npos);
  EXPECT_NE(after.find("%%EOF"), std::string::npos);
  if (vxtest::have_ghostscript()) {
    const vxtest::GreyPage page = vxtest::render_page(dir + "/after.ps", dir);
    EXPECT_EQ(page.status, 0) << page.log;
    EXPECT_EQ(page.log.find("Error"), std::string::npos) << page.log;
  }

  // The LaserJet file gains one rectangle fill and reads as a page.
  const std::string lj_before = vxtest::read_file(dir + "/before.lj");
  const std::string lj_after = vxtest::read_file(dir + "/after.lj");
  EXPECT_LT(lj_after.size(), lj_before.size() + 64);
  vxhost::PclPage page;
  ASSERT_TRUE(vxhost::decode_pcl(lj_after, page, error)) << error;
  EXPECT_EQ(page.pages, 1);
  EXPECT_EQ(page.rects.size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
