// Descriptors opened non-blocking (O_NONBLOCK on the open file description
// the host hands over).  On the terminal every byte the driver writes
// arrives, in order, however slowly it is read, and the user's interrupt
// still ends a drawing that waits for it; on the host pipes the driver waits
// for requests and for room for its replies as on blocking ones.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/client/client.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// Device parameters without the new-frame pause, drawn on the terminal.
const float kNoPause[4] = {0, 1, 24, -470};

void set_nonblocking_stderr() { ::fcntl(2, F_SETFL, ::fcntl(2, F_GETFL) | O_NONBLOCK); }

vxhost::DriverOptions options(bool nonblocking) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.collect_terminal = false;  // the test reads the terminal itself
  if (nonblocking) o.in_child = set_nonblocking_stderr;
  return o;
}

// Reads fd to its end in small pieces with a pause after each, so that the
// writer finds the pipe full again and again.
std::string read_slowly(int fd) {
  std::string out;
  char piece[512];
  for (;;) {
    const ssize_t r = ::read(fd, piece, sizeof piece);
    if (r <= 0) break;
    out.append(piece, static_cast<std::size_t>(r));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return out;
}

// Polylines that cross the right edge of the clip rectangle at every other
// point: ReGIS text interleaved with a report line per crossing.
std::vector<float> zigzag(int n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = i % 2 == 0 ? 0.5f : 1.5f;
  return x;
}

// The terminal stream of a fixed run of requests: drawing, the library's
// reports, message lines of the command loop.
std::string terminal_stream(bool nonblocking) {
  Driver d(options(nonblocking));
  const int fd = d.terminal_output_fd();
  ::fcntl(fd, F_SETPIPE_SZ, 4096);  // the smallest pipe: full after a few writes
  std::string out;
  std::thread reader([&] { out = read_slowly(fd); });
  d.init_with(kNoPause);
  const std::vector<float> x = zigzag(2000);
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = 0.1f + 0.8f * static_cast<float>(i) / 2000.0f;
  for (int k = 0; k < 6; ++k) EXPECT_EQ(d.lines(x, y).reply, 'L');
  const std::vector<float> line_x = {0.1f, 0.2f}, line_y = {0.1f, 0.9f};
  for (int k = 0; k < 300; ++k) EXPECT_EQ(d.lines(line_x, line_y).reply, 'L');
  // Unknown command bytes: two message lines each, and no reply.
  const std::string unknown(400, 'F');
  d.send(unknown.data(), unknown.size());
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_EQ(d.wrap(), 'X');
  d.close_requests();
  EXPECT_EQ(d.wait_exit(), 0);
  reader.join();
  return out;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(NonBlockingTerminal, EveryByteArrivesAsOnABlockingOne) {
  const std::string blocking = terminal_stream(false);
  const std::string nonblocking = terminal_stream(true);
  ASSERT_GT(blocking.size(), 250'000u);
  EXPECT_EQ(count(blocking, "Lines out of bounds X="), 6u * 1999u);  // every segment crosses the edge
  EXPECT_EQ(count(blocking, "Bad operation to device driver: F.\n"), 400u);
  EXPECT_EQ(nonblocking.size(), blocking.size());
  EXPECT_TRUE(nonblocking == blocking);
}

// The scheduler state of a process ('R', 'S', ...).
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// A long polyline on a full non-blocking terminal waits for it; an interrupt
// during the wait ends the wait and the request: the string terminator once
// the terminal takes it, the reply "B", and nothing more of the polyline.
TEST(NonBlockingTerminal, InterruptEndsADrawingThatWaitsForTheTerminal) {
  Driver d(options(true));
  const int fd = d.terminal_output_fd();
  d.init_with(kNoPause);
  std::string out;
  char piece[65536];
  auto drain = [&] {
    int avail = 0;
    while (::ioctl(fd, FIONREAD, &avail) == 0 && avail > 0) {
      const ssize_t r = ::read(fd, piece, sizeof piece);
      if (r <= 0) break;
      out.append(piece, static_cast<std::size_t>(r));
    }
  };
  ASSERT_EQ(d.sync(), 'W');
  drain();
  out.clear();

  const int n = 200'000;  // about 2 MB of ReGIS
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = 0.1f + 0.8f * static_cast<float>(i % 100) / 100.0f;
    y[static_cast<std::size_t>(i)] = 0.1f + 0.8f * static_cast<float>(i % 77) / 77.0f;
  }
  d.send_byte('L');
  d.send_int(n);
  d.send_reals(x);
  d.send_reals(y);
  // Nobody reads: the drawing fills the pipe and then waits.
  const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int waiting = 0;  // the bytes in the pipe while the drawing waits
  for (;;) {
    ::ioctl(fd, FIONREAD, &waiting);
    if (waiting >= capacity / 2 && process_state(d.pid()) == 'S') break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the drawing never waited";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  d.interrupt();
  std::thread reader([&] { out += read_slowly(fd); });
  EXPECT_EQ(d.read_byte(20000), 'B');
  EXPECT_EQ(d.sync(), 'W');
  d.close_requests();
  EXPECT_EQ(d.wait_exit(), 0);
  reader.join();
  // The wait itself ended: not a byte more of the polyline, only the
  // terminator after what was waiting in the pipe.
  EXPECT_EQ(out.size(), static_cast<std::size_t>(waiting) + 2) << "the polyline went on after the interrupt";
  EXPECT_TRUE(out.ends_with("\x1b\\")) << out.substr(out.size() > 40 ? out.size() - 40 : 0);
}

void set_nonblocking_pipes() {
  for (const int fd : {15, 16}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

TEST(NonBlockingPipes, RequestsAndRepliesWaitForTheHost) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.in_child = set_nonblocking_pipes;
  o.env_set = {"BATCH=1"};  // recorded, not drawn
  Driver d(o);
  // The first read finds nothing: the driver waits for the request.
  const vxhost::Block first = d.init();
  EXPECT_EQ(first[0], 1.0f);
  // A body that comes in pieces, the driver reading faster than it comes
  // (a body cut short would leave the rest of it to be read as requests).
  const int n = 100'000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>(i % 10) / 10.0f;
    y[static_cast<std::size_t>(i)] = static_cast<float>(i % 7) / 7.0f;
  }
  EXPECT_EQ(d.lines(x, y).reply, 'L');
  const vxhost::Block now = d.init();
  // 80 KB of replies that the host reads only afterwards: more than the
  // reply pipe holds.
  const int blocks = 100;
  for (int i = 0; i < blocks; ++i) d.send_byte('I');
  for (int i = 0; i < blocks; ++i) {
    vxhost::Block b{};
    d.read_exact(b.data(), sizeof b);
    ASSERT_EQ(std::memcmp(b.data(), now.data(), sizeof b), 0) << "block " << i;
  }
  EXPECT_EQ(d.sync(), 'W');
  d.close_requests();
  EXPECT_EQ(d.wait_exit(), 0);
}

}  // namespace
