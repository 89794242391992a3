// Graphic input in-process: standard input from a pipe or a pseudo-terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "capture.h"
#include "core/bgrp.h"
#include "regis/input.h"
#include "regis/regis.h"

namespace vx {
namespace {

using test::StderrCapture;
using test::StdinFeed;

const std::string kEsc = "\033";
const std::string kRequest = kEsc + "PpR(P(I))";

// A report padded to exactly the 100 bytes of one read, followed by "rest\n":
// whether "rest\n" is still unread afterwards shows whether a second read
// was made.
std::string one_read(const std::string& report) {
  return report + std::string(100 - report.size(), ' ') + "rest\n";
}

struct ReportCase {
  std::string report;
  int key;
  int ix, iy;        // checked when a key was pressed
  bool second_read;  // the rest of the report was read and dropped
};

TEST(CursorReport, KeyPositionAndTheDiscardingRead) {
  vt125com.device_code = -240;
  const std::vector<ReportCase> cases{
      {"A[350,120]\n", 65, 350, 120, false},
      {"z[-3, +7]", 122, -3, 7, false},
      {"\xe9[1,2]", -23, 1, 2, false},   // the key is a signed byte
      {"\n[350,120]", -1, 0, 0, true},   // Return pressed
      {"\x03[350,120]", -1, 0, 0, false},
      {"A350,120]", -1, 0, 0, true},
      {"A[350;120]", -1, 0, 0, true},
      {"A[99999999999,1]", 65, 2147483647, 1, false},
      {"", -1, 0, 0, true},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.report));
    StdinFeed in(one_read(c.report));
    StderrCapture err;
    int ix = -5, iy = -5, key = 99;
    EXPECT_EQ(zquxyz(ix, iy, key), 0);
    EXPECT_EQ(key, c.key);
    std::string want = kRequest + kEsc + "\\";
    if (c.key != -1) {
      EXPECT_EQ(ix, c.ix);
      EXPECT_EQ(iy, c.iy);
      want += kEsc + "PpP[" + std::to_string(c.ix) + "," + std::to_string(c.iy) + "]" + kEsc + "\\";
    }
    EXPECT_EQ(err.text(), want);
    EXPECT_EQ(StdinFeed::rest(), c.second_read ? "" : "rest\n");
  }
}

// Coordinates typed on any device but the VT240.
void typed_setup() {
  vt125com.device_code = -125;
  bgrp(bg_x_offset) = 10.0f;
  bgrp(bg_x_scale) = 100.0f;
  bgrp(bg_y_offset) = 0.0f;
  bgrp(bg_y_scale) = 50.0f;
}

struct TypedCase {
  std::string line;
  int key;
  int ix, iy;  // checked when key is 0
};

TEST(TypedPosition, TwoNumbersWithBlanksCommasTabsOrNewlines) {
  typed_setup();
  const std::vector<TypedCase> cases{
      {"1.5, 2\n", 0, 160, 100},
      {"1.5,2", 0, 160, 100},
      {"  -0.5 \t,, 0.013\n", 0, -40, 0},  // truncated toward zero, not rounded
      {"1e1\t3\n", 0, 1010, 150},
      {"1.5\n", -1, 0, 0},
      {"1.5;2\n", -1, 0, 0},
      {"\n", -1, 0, 0},
      {"", -1, 0, 0},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    StdinFeed in(c.line);
    StderrCapture err;
    int ix = 0, iy = 0, key = 99;
    EXPECT_EQ(zquxyz(ix, iy, key), 0);
    EXPECT_EQ(key, c.key);
    if (c.key == 0) {
      EXPECT_EQ(ix, c.ix);
      EXPECT_EQ(iy, c.iy);
    }
    EXPECT_EQ(err.text(), "x,y: ");
  }
}

TEST(TypedPosition, ReadsOneLineAndDropsTheRestOfAnOverlongOne) {
  typed_setup();
  // 150 digits: the buffer keeps 99 of them, the rest of the line is dropped
  // and the next position starts at the next line.
  StdinFeed in(std::string(150, '1') + "\n" + "0.2 0.4\nnext\n");
  StderrCapture err;
  int ix = 0, iy = 0, key = 0;
  zquxyz(ix, iy, key);
  EXPECT_EQ(key, -1);
  zquxyz(ix, iy, key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(ix, 30);
  EXPECT_EQ(iy, 20);
  EXPECT_EQ(StdinFeed::rest(), "next\n");
}

TEST(Zrdpnz, StoresPositionsUntilTheFirstNegativeKey) {
  typed_setup();
  std::vector<float> x(3, -1.0f), y(3, -1.0f);
  {
    StdinFeed in("1 2\n0.5,0.5\nno\n3 3\n");
    StderrCapture err;
    int count = -1;
    zrdpnz(x, y, count, 3);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(y[0], 2.0f);
    EXPECT_EQ(x[1], 0.5f);
    EXPECT_EQ(y[1], 0.5f);
    EXPECT_EQ(x[2], -1.0f);
    EXPECT_EQ(err.text(), "x,y: x,y: x,y: " + kEsc + "\\");
    EXPECT_EQ(StdinFeed::rest(), "3 3\n");
  }
  {
    StdinFeed in("1 2\n3 4\n");
    StderrCapture err;
    int count = -1;
    zrdpnz(x, y, count, 1);  // nmax reached
    EXPECT_EQ(count, 1);
    EXPECT_EQ(StdinFeed::rest(), "3 4\n");
  }
  for (const int nmax : {0, -2}) {
    StdinFeed in("1 2\n");
    StderrCapture err;
    int count = -1;
    zrdpnz(x, y, count, nmax);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(err.text(), kEsc + "\\");
    EXPECT_EQ(StdinFeed::rest(), "1 2\n");
  }
  {
    // A count beyond the arrays stops at their end.
    StdinFeed in("1 1\n2 2\n3 3\n4 4\n");
    StderrCapture err;
    int count = -1;
    zrdpnz(x, y, count, 10);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(StdinFeed::rest(), "4 4\n");
  }
}

TEST(Zquxyznw, WarnsOnceThenWaitsLikeTheLocator) {
  typed_setup();
  StdinFeed in("1 1\n2 2\n");
  StderrCapture err;
  int ix = 0, iy = 0, key = -1;
  zquxyznw(ix, iy, key);
  EXPECT_EQ(key, 0);
  zquxyznw(ix, iy, key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(ix, 210);
  EXPECT_EQ(err.text(), "Graphical input must be interrupt driven on this device.\nx,y: x,y: ");
}

TEST(Zhookz, RefusesAndLeavesTheArrays) {
  std::vector<int> a{1, 2}, b{3};
  int na = 2, nb = 1;
  StderrCapture err;
  zhookz(-77, a, na, b, nb);
  EXPECT_EQ(err.text(), "hook not implemented for this device (type=-77)\n");
  EXPECT_EQ(na, 2);
  EXPECT_EQ(nb, 1);
  EXPECT_EQ(a, (std::vector<int>{1, 2}));
  EXPECT_EQ(b, std::vector<int>{3});
}

// A pseudo-terminal on standard input and standard error, with a user that
// answers each position request with the next line of keys.
class PtyUser {
 public:
  explicit PtyUser(std::vector<std::string> answers) : answers_(std::move(answers)) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    struct termios t {};
    ::tcgetattr(slave_, &t);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave_, TCSANOW, &t);
    saved_in_ = ::dup(0);
    saved_err_ = ::dup(2);
    ::dup2(slave_, 0);
    ::dup2(slave_, 2);
    thread_ = std::thread([this] { run(); });
  }
  ~PtyUser() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::dup2(saved_in_, 0);
    ::dup2(saved_err_, 2);
    ::close(saved_in_);
    ::close(saved_err_);
    ::close(slave_);
    ::close(master_);
  }
  PtyUser(const PtyUser&) = delete;
  PtyUser& operator=(const PtyUser&) = delete;

  int slave() const { return slave_; }
  // Stops the user and returns the terminal output it saw.
  std::string seen() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }
  // Whether SIGINT was ignored each time a request appeared.
  std::vector<bool> sigint_ignored_at_request;

 private:
  void run() {
    std::size_t answered = 0;
    std::size_t searched = 0;
    for (;;) {
      struct pollfd p {master_, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[512];
        const ssize_t r = ::read(master_, buf, sizeof buf);
        if (r > 0) seen_.append(buf, static_cast<std::size_t>(r));
      } else if (stop_) {
        return;
      }
      for (;;) {
        const std::size_t at = seen_.find(kRequest, searched);
        if (at == std::string::npos || answered >= answers_.size()) break;
        searched = at + kRequest.size();
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        sigint_ignored_at_request.push_back(now.sa_handler == SIG_IGN);
        const std::string& keys = answers_[answered++];
        if (::write(master_, keys.data(), keys.size()) < 0) return;
      }
    }
  }

  std::vector<std::string> answers_;
  int master_ = -1, slave_ = -1, saved_in_ = -1, saved_err_ = -1;
  std::atomic<bool> stop_{false};
  std::string seen_;
  std::thread thread_;
};

TEST(CursorReport, OnATerminalEchoIsOffAndSigintIgnoredDuringTheReport) {
  vt125com.device_code = -240;
  bgrp(bg_x_offset) = 10.0f;
  bgrp(bg_x_scale) = 2.0f;
  bgrp(bg_y_offset) = 20.0f;
  bgrp(bg_y_scale) = 4.0f;
  struct sigaction before {};
  struct sigaction mark {};
  mark.sa_handler = SIG_DFL;
  sigaction(SIGINT, &mark, &before);

  // Keys a and b, then Return: its report arrives as two lines.
  PtyUser user({"a[350,120]\r", "b[12,24]\r", "\r[5,5]\r"});
  struct termios t {};
  ::tcgetattr(user.slave(), &t);
  ASSERT_NE(t.c_lflag & ECHO, 0u);
  std::vector<float> x(3, 0.0f), y(3, 0.0f);
  int count = -1;
  zrdpnz(x, y, count, 3);
  ::tcgetattr(user.slave(), &t);
  EXPECT_NE(t.c_lflag & ECHO, 0u) << "echo restored";
  struct sigaction after {};
  sigaction(SIGINT, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL) << "SIGINT disposition restored";

  EXPECT_EQ(count, 2);
  EXPECT_EQ(x[0], 170.0f);
  EXPECT_EQ(y[0], 25.0f);
  EXPECT_EQ(x[1], 1.0f);
  EXPECT_EQ(y[1], 1.0f);
  const std::string seen = user.seen();
  EXPECT_EQ(seen, kRequest + kEsc + "\\" + kEsc + "PpP[350,120]" + kEsc + "\\" + kRequest + kEsc +
                      "\\" + kEsc + "PpP[12,24]" + kEsc + "\\" + kRequest + kEsc + "\\" + kEsc +
                      "\\");
  EXPECT_EQ(user.sigint_ignored_at_request, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace vx
