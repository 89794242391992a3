// Graphic input: the VT240's graphic cursor, coordinates typed at the
// keyboard on every other device, several positions, and the hook request.
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>

#include "core/bgrp.h"
#include "core/transform.h"
#include "core/counts.h"
#include "core/diag.h"
#include "regis/input.h"
#include "regis/regis.h"
#include "regis/sequences.h"
#include "regis/terminal.h"

namespace vx {

namespace {

constexpr int kCursorDevice = -240;
constexpr std::size_t kInputBuffer = 100;
constexpr char kControlC = 0x03;

// SIGINT ignored while a cursor report is awaited, so the interrupt key
// cannot break a report half read; the saved disposition comes back after.
// When the request is leaving by an exit, SIGINT stays ignored as the exit
// set it.
class SigintIgnored {
 public:
  SigintIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &istat_);
  }
  ~SigintIgnored() {
    if (std::uncaught_exceptions() == 0) sigaction(SIGINT, &istat_, nullptr);
  }
  SigintIgnored(const SigintIgnored&) = delete;
  SigintIgnored& operator=(const SigintIgnored&) = delete;

 private:
  struct sigaction istat_ {};
};

// Echo off on standard input, typed-ahead input discarded on the way in and
// on the way out.  Nothing happens when standard input is not a terminal.
class EchoOff {
 public:
  EchoOff() {
    active_ = tcgetattr(kTerminalIn, &saved_) == 0;
    if (!active_) return;
    struct termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(kTerminalIn, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (active_) tcsetattr(kTerminalIn, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  struct termios saved_ {};
  bool active_ = false;
};

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A decimal integer after optional white space, as a %d conversion reads
// it; a value beyond the int range stops at its end.
bool scan_int(const char*& p, int& out) {
  const char* s = p;
  while (is_space(*s)) ++s;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s) return false;
  out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  p = end;
  return true;
}

// A real after optional white space, as a %f conversion reads it.
bool scan_real(const char*& p, float& out) {
  char* end = nullptr;
  const float v = std::strtof(p, &end);
  if (end == p) return false;
  out = v;
  p = end;
  return true;
}

// The cursor report "%c[%d,%d]": returns the number of fields converted.
int scan_report(const char* s, char& key, int& x, int& y) {
  if (*s == '\0') return 0;
  key = *s++;
  if (*s++ != '[') return 1;
  if (!scan_int(s, x)) return 1;
  if (*s++ != ',') return 2;
  if (!scan_int(s, y)) return 2;
  return 3;
}

// A typed position: two reals separated by blanks, commas, tabs or newlines.
int scan_typed(const char* s, float& fx, float& fy) {
  if (!scan_real(s, fx)) return 0;
  const char* sep = s;
  while (*s == ' ' || *s == ',' || *s == '\t' || *s == '\n') ++s;
  if (s == sep) return 1;
  return scan_real(s, fy) ? 2 : 1;
}

void cursor_position(int& ix, int& iy, int& key) {
  const SigintIgnored no_interrupts;
  const EchoOff quiet;
  term_write(seq::kReportPosition);
  std::array<char, kInputBuffer + 1> report{};
  const long got = term_read(kTerminalIn, report.data(), kInputBuffer);
  report[got > 0 ? static_cast<std::size_t>(got) : 0] = '\0';
  term_write(seq::kEnd);

  char c = 0;
  int x = 0;
  int y = 0;
  const int fields = scan_report(report.data(), c, x, y);
  ix = x;
  iy = y;
  if (fields < 3 || c == '\n') {
    // No position: the rest of the report is still on the line.
    key = -1;
    term_read(kTerminalIn, report.data(), kInputBuffer);
  } else if (c == kControlC) {
    key = -1;
  } else {
    key = static_cast<signed char>(c);
    TermText t;
    t.put(seq::kEnterMove).point(x, y).put(seq::kEnd);
    t.send();
  }
}

void typed_position(int& ix, int& iy, int& key) {
  term_write("x,y: ");
  std::array<char, kInputBuffer> line{};
  term_read_line(kTerminalIn, line);
  float fx = 0.0f;
  float fy = 0.0f;
  key = scan_typed(line.data(), fx, fy) == 2 ? 0 : -1;
  const Transform t = Transform::current();
  ix = t.truncated_x(fx);
  iy = t.truncated_y(fy);
}

}  // namespace

int zquxyz(int& ix, int& iy, int& key) {
  if (vt125com.device_code == kCursorDevice) {
    cursor_position(ix, iy, key);
  } else {
    typed_position(ix, iy, key);
  }
  return 0;
}

int zquxyznw(int& ix, int& iy, int& key) {
  if (terminal_state.input.nowait_warning) {
    terminal_state.input.nowait_warning = false;
    dmstat("Graphical input must be interrupt driven on this device.");
  }
  return zquxyz(ix, iy, key);
}

void zrdpnz(std::span<float> x, std::span<float> y, int& count, int nmax) {
  const long limit = count_within(nmax, {x.size(), y.size()});
  count = 0;
  for (long i = 0; i < limit; ++i) {
    int ix = 0;
    int iy = 0;
    int key = 0;
    zquxyz(ix, iy, key);
    if (key < 0) break;
    const Transform t = Transform::current();
    x[static_cast<std::size_t>(i)] = t.user_x_single(static_cast<float>(ix));
    y[static_cast<std::size_t>(i)] = t.user_y_single(static_cast<float>(iy));
    count = static_cast<int>(i + 1);
  }
  zflshz();
}

void zhookz(int code, std::span<int>, int&, std::span<int>, int&) {
  TermText t;
  t.put("hook not implemented for this device (type=").num(code).put(")\n");
  t.send();
}

}  // namespace vx
