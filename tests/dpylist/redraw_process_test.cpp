// The display list through the real driver: what a redraw repaints.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// An unknown request byte: its diagnostic marks a point in the terminal
// output, so everything before it has been collected.
const std::string kMark = "Pipe error.\nBad operation to device driver: F.\n";

void settle(Driver& d) {
  d.clear_terminal();
  d.send_byte('F');
  ASSERT_TRUE(d.wait_terminal(kMark));
  d.clear_terminal();
}

// The terminal bytes written while serving the requests in f.
template <class F>
std::string terminal_bytes(Driver& d, F f) {
  settle(d);
  f();
  d.send_byte('F');
  EXPECT_TRUE(d.wait_terminal(kMark));
  const std::string out = d.terminal_output();
  return out.substr(0, out.find(kMark));
}

TEST(RedrawProcess, FailedRecordingLeavesTheListAsItWas) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = vxtest::driver_options();
  o.env_set.push_back("BATCH=1");  // recorded, not drawn
  o.address_space_limit = 256L << 20;
  Driver d(o);
  const float no_pause[1] = {0};  // the redraw's new frame must not wait
  d.init_with(no_pause);
  const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.2f, 0.8f, 0.2f};
  ASSERT_EQ(d.lines(x, y).reply, 'L');
  ASSERT_EQ(d.text(0.5f, 0.5f, 0.0f, "page").reply, 'T');
  // The first redraw also sends the line type; later ones repeat each other.
  terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });
  const std::string before = terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });

  // The request's own buffers fit in the limit; the recorded copy does not.
  const std::vector<float> big(20'000'000, 0.5f);
  EXPECT_EQ(d.lines(big, big).reply, 'A');
  ASSERT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));

  const std::string after = terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });
  // Allocations after the failure are traced; the drawing itself is the same.
  std::string drawn;
  for (std::size_t pos = 0; pos < after.size();) {
    const std::size_t end = after.find('\n', pos);
    const std::string line = after.substr(pos, end == std::string::npos ? end : end + 1 - pos);
    if (line.rfind("my_calloc : (", 0) != 0) drawn += line;
    pos = end == std::string::npos ? after.size() : end + 1;
  }
  EXPECT_EQ(drawn, before);
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.redraw(), 'd');
  EXPECT_EQ(d.sync(), 'W');
}

TEST(RedrawProcess, PageOfTenMillionPointsFitsInFewHundredMegabytes) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = vxtest::driver_options();
  o.env_set.push_back("BATCH=1");
  // 80 MB of request buffers and 80 MB recorded: room only for 8 bytes a point.
  o.address_space_limit = 320L << 20;
  Driver d(o);
  d.init();
  const std::vector<float> x(10'000'000, 0.25f);
  EXPECT_EQ(d.lines(x, x).reply, 'L');
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.points(x, x).reply, 'P');
  EXPECT_EQ(d.terminal_output().find("Out of memory"), std::string::npos);
}

}  // namespace
