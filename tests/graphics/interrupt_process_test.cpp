// An interrupt while a long polyline is being drawn on a slow terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace {

// Read what the terminal has to offer within timeout_ms; false at end of
// input or when nothing came.
bool drain(int fd, std::string& into, int timeout_ms) {
  struct pollfd p {fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  const ssize_t got = ::read(fd, buf, sizeof buf);
  if (got <= 0) return false;
  into.append(buf, static_cast<std::size_t>(got));
  return true;
}

// Read the terminal until a reply byte is waiting (true) or a long while
// has passed without one (false).
bool drain_until_reply(vxhost::Driver& d, std::string& into) {
  for (int waited = 0; waited < 20000; waited += 20) {
    if (d.reply_ready(0)) return true;
    drain(d.terminal_output_fd(), into, 20);
  }
  return d.reply_ready(0);
}

TEST(InterruptProcess, LongPolylineEndsWithTheTerminatorAndReplyB) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.collect_terminal = false;  // this test is the slow terminal
  vxhost::Driver d(o);
  // No pause before a new frame, so that the redraw below does not wait.
  const std::vector<float> no_pause{0.0f};
  d.init_with(no_pause);
  std::string terminal;

  // A zigzag across the plot: every segment is drawn, so the output is
  // far more than the terminal pipe holds.
  const int n = 1000000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = (i % 2 == 0) ? 0.1f : 0.9f;
    y[static_cast<std::size_t>(i)] = 0.5f;
  }
  d.send_byte('L');
  d.send_int(n);
  d.send_reals(x);
  d.send_reals(y);

  // Let drawing start, then interrupt it and keep reading like a terminal.
  terminal.clear();
  while (terminal.size() < 1000) ASSERT_TRUE(drain(d.terminal_output_fd(), terminal, 10000));
  d.interrupt();
  ASSERT_TRUE(drain_until_reply(d, terminal));
  EXPECT_EQ(d.read_byte(), 'B');
  EXPECT_FALSE(d.reply_ready(100));  // the single byte, no point after it
  while (drain(d.terminal_output_fd(), terminal, 100)) {
  }
  ASSERT_GE(terminal.size(), 2u);
  EXPECT_EQ(terminal.substr(terminal.size() - 2), "\x1b\\");
  EXPECT_LT(terminal.size(), static_cast<std::size_t>(n));  // it stopped early

  // The abandoned polyline is not on the page: a redraw draws no vector.
  terminal.clear();
  d.send_byte('d');
  ASSERT_TRUE(drain_until_reply(d, terminal));
  EXPECT_EQ(d.read_byte(), 'd');
  while (drain(d.terminal_output_fd(), terminal, 100)) {
  }
  EXPECT_NE(terminal.find("GO?"), std::string::npos);
  EXPECT_EQ(terminal.find("V["), std::string::npos);
}

}  // namespace
