// Interrupts through the real process: SIGINT during a request that blocks
// or draws for long ends it with the string terminator on the terminal and
// the single reply byte "B"; the next request is served.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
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

// Device parameters: the whole screen, no new-frame pause.
const float kDevice[4] = {0, 1, 2, -240};

// A driver whose terminal the test reads itself.
vxhost::DriverOptions without_collector() {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.collect_terminal = false;
  return o;
}

// A million points across the screen, row after row: megabytes of ReGIS.
struct Path {
  std::vector<float> x, y;
};
Path screen_path() {
  const std::size_t n = 1000000;
  Path p{std::vector<float>(n), std::vector<float>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    p.x[i] = static_cast<float>(i % 1000) / 1000.0f;
    p.y[i] = static_cast<float>(i / 1000) / 1000.0f;
  }
  return p;
}

// Sends a drawing request of the path whose text fills the terminal pipe,
// interrupts the driver once it draws, and drains the terminal until it
// has replied "B" and served the next request.  What the terminal received.
std::string interrupt_while_drawing(Driver& d, char request, const Path& path) {
  // The driver reads the whole body, then draws until the terminal pipe is
  // full.  The first vector on the terminal means the drawing has begun.
  d.send_byte(request);
  d.send_int(static_cast<std::int32_t>(path.x.size()));
  d.send_reals(path.x);
  d.send_reals(path.y);
  struct pollfd drawing {d.terminal_output_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&drawing, 1, 20000), 1);
  EXPECT_FALSE(d.reply_ready(0));
  d.interrupt();
  // Drain the terminal so the driver can write its terminator.
  TerminalDrain drain(d.terminal_output_fd());
  EXPECT_EQ(d.read_byte(), 'B');
  EXPECT_EQ(d.sync(), 'W');
  const std::string seen = drain.stop();
  EXPECT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.substr(seen.size() < 2 ? 0 : seen.size() - 2), "\033\\");
  return seen;
}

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
  Driver d(without_collector());
  {
    TerminalDrain drain(d.terminal_output_fd());
    d.init_with(kDevice);
    ASSERT_EQ(d.defer(2, dir + "/session.dgf"), 'C');
  }
  const Path path = screen_path();
  interrupt_while_drawing(d, 'L', path);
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
  Driver d(without_collector());
  {
    TerminalDrain drain(d.terminal_output_fd());
    d.init_with(kDevice);
  }
  const Path path = screen_path();
  const std::string cut = interrupt_while_drawing(d, 'G', path);
  // The same polygon drawn whole, for its length.
  std::string whole;
  {
    TerminalDrain drain(d.terminal_output_fd());
    EXPECT_EQ(d.polygon(path.x, path.y).reply, 'G');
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
