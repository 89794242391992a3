// Interrupts through the real process: SIGINT during a request that blocks
// or draws for long ends it with the string terminator on the terminal and
// the single reply byte "B"; the next request is served.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// Reads the terminal side of a driver started without a collector, for as
// long as it lives.
class TerminalDrain {
 public:
  explicit TerminalDrain(int fd) : fd_(fd), thread_([this] { run(); }) {}
  ~TerminalDrain() { stop(); }
  // Stop reading and return what was read.
  std::string stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  // Reads until stopped, then takes what is still in the pipe.
  void run() {
    char buf[65536];
    for (;;) {
      const bool running = running_;
      struct pollfd p {fd_, POLLIN, 0};
      if (::poll(&p, 1, running ? 20 : 0) > 0) {
        const ssize_t r = ::read(fd_, buf, sizeof buf);
        if (r <= 0) break;
        seen_.append(buf, static_cast<std::size_t>(r));
      } else if (!running) {
        break;
      }
    }
  }
  int fd_;
  std::atomic<bool> running_{true};
  std::string seen_;
  std::thread thread_;
};

TEST(Interrupt, EndsARequestThatWaitsForTheUser) {
  Driver d(vxtest::driver_options());
  d.init();  // the default device pauses at a new frame
  d.send_byte('E');
  ASSERT_TRUE(d.wait_terminal("GO?'\033\\\033PpP[0,20]T(D0S1D0)T'GO?'\033\\"));
  EXPECT_FALSE(d.reply_ready(100));  // waiting for the user
  d.clear_terminal();
  d.interrupt();
  EXPECT_EQ(d.read_byte(), 'B');
  EXPECT_FALSE(d.reply_ready(100));  // exactly one byte
  EXPECT_TRUE(d.wait_terminal("\033\\"));
  EXPECT_EQ(d.sync(), 'W');
  // An interrupt while the driver waits for a request is not delivered.
  d.interrupt();
  EXPECT_EQ(d.sync(), 'W');
}

TEST(Interrupt, IgnoredAtStartChangesNothing) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.sigint_ignored = true;
  Driver d(o);
  d.init();
  d.send_byte('E');
  ASSERT_TRUE(d.wait_terminal("GO?'\033\\\033PpP[0,20]T(D0S1D0)T'GO?'\033\\"));
  d.interrupt();
  EXPECT_FALSE(d.reply_ready(200));
  d.type("\n");
  EXPECT_EQ(d.read_byte(), 'E');
}

// A terminal that reads slowly: the driver blocks in the middle of a long
// polyline; the interrupt ends it and the polyline is recorded nowhere.
TEST(Interrupt, EndsALongPolylineOnASlowTerminal) {
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = vxtest::driver_options();
  o.collect_terminal = false;
  Driver d(o);
  const float device[4] = {0, 1, 2, -240};
  {
    TerminalDrain drain(d.terminal_output_fd());
    d.init_with(device);
    ASSERT_EQ(d.defer(2, dir + "/session.dgf"), 'C');
  }

  const int n = 1000000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>(i % 1000) / 1000.0f;
    y[static_cast<std::size_t>(i)] = static_cast<float>(i / 1000) / 1000.0f;
  }
  // The driver reads the whole body, then draws until the terminal pipe is
  // full.  The first vector on the terminal means the drawing has begun.
  d.send_byte('L');
  d.send_int(n);
  d.send_reals(x);
  d.send_reals(y);
  struct pollfd drawing {d.terminal_output_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&drawing, 1, 20000), 1);
  EXPECT_FALSE(d.reply_ready(0));
  d.interrupt();
  std::string seen;
  {
    // Drain the terminal so the driver can write its terminator.
    TerminalDrain drain(d.terminal_output_fd());
    EXPECT_EQ(d.read_byte(), 'B');
    EXPECT_EQ(d.sync(), 'W');
    seen = drain.stop();
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.substr(seen.size() - 2), "\033\\");
  {
    // A redraw repaints an empty page: the polyline is not in the display list.
    TerminalDrain drain(d.terminal_output_fd());
    EXPECT_EQ(d.redraw(), 'd');
    EXPECT_EQ(d.sync(), 'W');
    EXPECT_EQ(drain.stop().find("V["), std::string::npos);
  }
  d.wrap();
  d.close_requests();
  d.wait_exit();
  // Neither the deferred file nor the display list has the polyline.
  EXPECT_EQ(vxtest::read_file(dir + "/session.dgf").find("lines"), std::string::npos);
}

// A polygon is one terminal text of megabytes.  On a terminal that reads
// nothing the driver blocks inside that text; the interrupt ends it there,
// not after the rest of the text has gone out.
TEST(Interrupt, EndsAPolygonPartWayThroughItsText) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.collect_terminal = false;
  Driver d(o);
  const float device[4] = {0, 1, 2, -240};
  {
    TerminalDrain drain(d.terminal_output_fd());
    d.init_with(device);
  }
  const int n = 1000000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>(i % 2);
    y[static_cast<std::size_t>(i)] = static_cast<float>(i % 1000) / 1000.0f;
  }
  d.send_byte('G');
  d.send_int(n);
  d.send_reals(x);
  d.send_reals(y);
  struct pollfd drawing {d.terminal_output_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&drawing, 1, 20000), 1);
  d.interrupt();
  std::string cut;
  {
    TerminalDrain drain(d.terminal_output_fd());
    EXPECT_EQ(d.read_byte(), 'B');
    EXPECT_EQ(d.sync(), 'W');
    cut = drain.stop();
  }
  ASSERT_GE(cut.size(), 2u);
  EXPECT_EQ(cut.substr(cut.size() - 2), "\033\\");
  // The same polygon drawn whole, for its length.
  std::string whole;
  {
    TerminalDrain drain(d.terminal_output_fd());
    EXPECT_EQ(d.polygon(x, y).reply, 'G');
    EXPECT_EQ(d.sync(), 'W');
    whole = drain.stop();
  }
  EXPECT_GT(whole.size(), 4'000'000u);
  EXPECT_LT(cut.size(), whole.size() / 4);
  d.wrap();
  d.close_requests();
  d.wait_exit();
}

}  // namespace
