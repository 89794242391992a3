// Faults around the real driver process: memory exhausted while recording,
// a current directory where nothing can be created, interrupts at random
// moments, the host closing its reply pipe, end of input inside every kind
// of request body.  After each fault the next request must get its reply.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/client.h"
#include "host/postscript_settings.h"
#include "support/driver_fixture.h"

namespace {

namespace fs = std::filesystem;
using vxhost::Driver;

// Device parameters without the new-frame pause.
const float kNoPause[4] = {0, 1, 24, -470};

// Initialised as a host does before it may ask for PostScript.
void start(Driver& d) {
  std::string error;
  ASSERT_TRUE(vxtest::init_for_printgraph(d, error)) << error;
}

vxhost::DriverOptions options_in(const std::string& dir) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  return o;
}

std::string without_dates(const std::string& ps) {
  std::string out;
  std::size_t pos = 0;
  while (pos < ps.size()) {
    std::size_t end = ps.find('\n', pos);
    if (end == std::string::npos) end = ps.size();
    const std::string line = ps.substr(pos, end - pos);
    if (line.rfind("%%CreationDate", 0) != 0) out += line + "\n";
    pos = end + 1;
  }
  return out;
}

std::vector<float> ramp(int n, float scale) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = scale * static_cast<float>(i % 97) / 97.0f;
  return v;
}

// ---- memory exhausted ----

// A device code that leaves a BATCH driver in the background.
const float kBackground[4] = {0, 1, 24, -240};

void start_background(Driver& d) {
  d.init_with(kBackground);
  std::string error;
  ASSERT_TRUE(vxhost::send_postscript_settings(d, vxhost::PostScriptSettings{}, error)) << error;
}

// A polyline whose body fits but whose display-list copy does not: the
// request is aborted with the message, and the list is the one it was.
TEST(MemoryExhausted, RecordingAbortsAndLeavesTheListAsItWas) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = options_in(dir);
  o.address_space_limit = 320L << 20;
  o.env_set = {"BATCH=1"};  // recorded, not drawn: the terminal stays quiet
  Driver d(o);
  start_background(d);
  const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.2f, 0.8f, 0.2f};
  ASSERT_EQ(d.lines(x, y).reply, 'L');
  const std::string before = "-1 -1 0 -1 -1 0 0 0 postscript '' before.ps '' ''";
  ASSERT_EQ(d.printgraph(before), 's');

  // 2 x 100 MB of body, then 200 MB more for the copy.
  const int n = 25000000;
  const std::vector<float> big(static_cast<std::size_t>(n), 0.5f);
  d.send_byte('L');
  d.send_int(n);
  d.send_reals(big);
  d.send_reals(big);
  EXPECT_EQ(d.read_byte(30000), 'A');
  EXPECT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));
  EXPECT_EQ(d.sync(), 'W');

  const std::string after = "-1 -1 0 -1 -1 0 0 0 postscript '' after.ps '' ''";
  ASSERT_EQ(d.printgraph(after), 's');
  const std::string a = vxtest::read_file(dir + "/before.ps");
  const std::string b = vxtest::read_file(dir + "/after.ps");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(without_dates(a), without_dates(b));
  EXPECT_LT(b.size(), 1u << 20);
  fs::remove_all(dir);
}

// The list filled until memory is gone, with shrinking requests: every
// request is recorded or aborted, a new page either succeeds or aborts, and
// the driver stays in step throughout.
TEST(MemoryExhausted, NewPageWithMemoryFullStaysInStep) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = vxtest::driver_options();
  o.address_space_limit = 192L << 20;
  o.env_set = {"BATCH=1"};
  Driver d(o);
  start_background(d);
  // Each size is sent until it no longer fits, then the next smaller one.
  int aborted = 0;
  for (int n = 4 << 20; n >= 256; n /= 2) {
    const std::vector<float> v(static_cast<std::size_t>(n), 0.25f);
    for (int tries = 0; tries < 64; ++tries) {
      const char reply = d.lines(v, v).reply;
      ASSERT_TRUE(reply == 'L' || reply == 'A') << "n " << n << " reply " << reply;
      ASSERT_EQ(d.sync(), 'W');
      if (reply == 'A') {
        ++aborted;
        break;
      }
    }
  }
  EXPECT_GT(aborted, 0);
  const char eject = d.eject();
  EXPECT_TRUE(eject == 'E' || eject == 'A') << eject;
  EXPECT_EQ(d.sync(), 'W');
  // Once the page is new, memory is back and drawing goes on.
  if (eject == 'E') {
    const float x[2] = {0.1f, 0.9f};
    EXPECT_EQ(d.lines(x, x).reply, 'L');
  }
  EXPECT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));
}

// ---- a current directory where no file can be created ----

// Even root cannot create files in /proc, so it stands in for a directory
// without write permission (which does not bind root).
const char* const kNoCreateDir = "/proc";

std::set<std::string> tmp_entries() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator("/tmp")) names.insert(e.path().string());
  return names;
}

TEST(UnwritableDirectory, PostScriptGoesToTmp) {
  Driver d(options_in(kNoCreateDir));
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  const auto before = tmp_entries();
  ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 postscript '' out.ps '' ''"), 's');
  EXPECT_TRUE(d.wait_terminal(
      "cannot open file 'out.ps' in current directory\nwill try to open file in /tmp.\n"));
  std::vector<std::string> created;
  for (const auto& name : tmp_entries())
    if (!before.count(name) && name.rfind("/tmp/ps.out.", 0) == 0) created.push_back(name);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(vxtest::read_file(created[0]).find("%!PS"), std::string::npos);
  fs::remove(created[0]);
  EXPECT_EQ(d.sync(), 'W');
}

TEST(UnwritableDirectory, LaserJetGoesToTmp) {
  const std::string name = "vxfault-" + std::to_string(::getpid()) + ".lj";
  fs::remove("/tmp/" + name);
  Driver d(options_in(kNoCreateDir));
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.printgraph("-1 -1 0 75 -1 0 0 0 laserjet '' " + name + " '' ''"), 's');
  EXPECT_TRUE(d.wait_terminal("Cannot open file '" + name +
                              "' in current directory. Will try to open a file in /tmp.\n"));
  EXPECT_EQ(vxtest::read_file("/tmp/" + name).substr(0, 2), "\033E");
  fs::remove("/tmp/" + name);
  EXPECT_EQ(d.sync(), 'W');
}

TEST(UnwritableDirectory, DeferredFileAborts) {
  Driver d(options_in(kNoCreateDir));
  start(d);
  EXPECT_EQ(d.defer(2, "session.dgf"), 'A');
  EXPECT_TRUE(d.wait_terminal("Error: Cannot open deferred graphics file\n"));
  const float x[2] = {0.1f, 0.9f};
  EXPECT_EQ(d.lines(x, x).reply, 'L');
}

// ---- interrupts at random moments ----

// Long drawings and redraws are interrupted at random moments: the reply is
// the request's own (it ended first) or "B", never anything else, and the
// next request is served.  A printgraph is not bracketed: it completes.
TEST(Interrupts, AtRandomMomentsTheDriverStaysInStep) {
  const std::string dir = vxtest::scratch_dir();
  Driver d(options_in(dir));
  start(d);
  const std::vector<float> x = ramp(40000, 1.0f), y = ramp(40000, 0.9f);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> wait_us(0, 20000);
  int interrupted = 0;
  for (int round = 0; round < 24; ++round) {
    const int kind = round % 3;
    char expected = 'L';
    if (kind == 0) {
      d.send_byte('L');
      d.send_int(static_cast<std::int32_t>(x.size()));
      d.send_reals(x);
      d.send_reals(y);
    } else if (kind == 1) {
      expected = 'd';
      d.send_byte('d');
    } else {
      expected = 's';
      const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' pg" + std::to_string(round) + ".ps '' ''";
      d.send_byte('s');
      d.send_int(static_cast<std::int32_t>(opts.size()));
      d.send(opts.data(), opts.size());
    }
    std::this_thread::sleep_for(std::chrono::microseconds(wait_us(rng)));
    d.interrupt();
    const char reply = d.read_byte(30000);
    if (kind == 2) {
      EXPECT_EQ(reply, 's') << "round " << round;
    } else {
      EXPECT_TRUE(reply == expected || reply == 'B') << "round " << round << " reply " << reply;
    }
    if (reply == 'L') {
      d.read_real();
      d.read_real();
    }
    interrupted += reply == 'B';
    ASSERT_EQ(d.sync(), 'W') << "round " << round;
    if (kind == 2) {
      const std::string ps = vxtest::read_file(dir + "/pg" + std::to_string(round) + ".ps");
      EXPECT_NE(ps.find("%%EOF"), std::string::npos) << "round " << round;
    }
  }
  EXPECT_GT(interrupted, 0);
  fs::remove_all(dir);
}

// ---- the host stops reading replies ----

// The driver's next reply meets a closed pipe and SIGPIPE ends it, as for any
// process whose reader has gone: it cannot stay in step with a host that no
// longer listens.  What it wrote before is kept: the deferred file holds the
// records up to the last request served.
TEST(ClosedReplies, TheNextReplyEndsTheDriverAndTheDeferredFileIsKept) {
  const std::string dir = vxtest::scratch_dir();
  Driver d(options_in(dir));
  start(d);
  ASSERT_EQ(d.defer(2, dir + "/kept.dgf"), 'C');
  const float x[2] = {0.125f, 0.875f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  d.close_replies();
  d.send_byte('L');
  d.send_int(2);
  d.send_reals(x);
  d.send_reals(x);
  const int status = d.wait_exit(10000);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_NE(vxtest::read_file(dir + "/kept.dgf").find(".125"), std::string::npos);
  fs::remove_all(dir);
}

// ---- end of input inside a body ----

struct Body {
  const char* name;
  char reply;  // first reply byte expected; 0 for "I" and "M" (no ack)
  std::string bytes;
};

std::string ints(std::initializer_list<std::int32_t> v) {
  std::string s;
  for (std::int32_t i : v) s.append(reinterpret_cast<const char*>(&i), 4);
  return s;
}

std::string reals(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) s.append(reinterpret_cast<const char*>(&f), 4);
  return s;
}

std::vector<Body> bodies() {
  const std::string opts = "-1 -1 0 -1 -1 0 0 0 postscript '' eof.ps '' ''";
  return {
      {"lines", 'L', "L" + ints({3}) + reals({0.1f, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f})},
      {"points", 'P', "P" + ints({2}) + reals({0.1f, 0.5f, 0.2f, 0.6f})},
      {"polygon", 'G', "G" + ints({3}) + reals({0.1f, 0.5f, 0.9f, 0.1f, 0.9f, 0.1f})},
      {"segments", 'S', "S" + ints({1}) + reals({0.1f, 0.2f, 0.8f, 0.9f})},
      {"text", 'T', "T" + ints({5}) + reals({0.5f, 0.5f, 0.0f}) + "Hello"},
      {"diff", 'D', "D" + ints({4}) + reals({14, 2, 10, 3})},
      {"defer", 'C', "C" + ints({2, 8}) + "eof1.dgf"},
      {"printgraph", 's', "s" + ints({static_cast<std::int32_t>(opts.size())}) + opts},
      {"image", 'i', "i" + ints({2}) + reals({0.1f, 0.9f}) + ints({2}) + reals({0.1f, 0.9f}) + ints({4}) +
                         reals({1, 2, 3, 4}) + reals({0, 5, -1})},
      {"colour", 'c', "c" + ints({1, 1, 2, 3, 4})},
      {"hook", 'h', "h" + ints({1, 2, 5, 6, 1, 7})},
      {"mode", 'm', "mt"},
      {"brush", 'b', "b" + ints({1, 1}) + reals({1}) + ints({0, 0, 1, 1}) + "a" + ints({1, 1}) + "b" + ints({1})},
      {"spin", 'r', "r" + ints({1, 1}) + reals({1}) + ints({1, 1}) + "a" + "x" + ints({1})},
      {"discard", 'z', "zl" + ints({3}) + "abc"},
      {"init", 0, "M" + ints({4}) + reals({0, 1, 24, -470})},
  };
}

// Each body cut after every byte: the driver replies to what it got (a short
// body reads as zeros; a request that cannot be served aborts) and then ends
// at the next command read, with status 0.
TEST(EndOfInput, InsideEveryKindOfBody) {
  const std::string dir = vxtest::scratch_dir();
  for (const Body& body : bodies()) {
    for (std::size_t cut = 1; cut < body.bytes.size(); cut += (cut < 12 ? 1 : 7)) {
      SCOPED_TRACE(std::string(body.name) + " cut at " + std::to_string(cut));
      Driver d(options_in(dir));
      if (body.reply != 0) d.init_with(kNoPause);
      d.send(body.bytes.data(), cut);
      d.close_requests();
      std::string replies;
      try {
        for (;;) replies.push_back(d.read_byte(10000));
      } catch (const vxhost::ProtocolError&) {
      }
      const int status = d.wait_exit(10000);
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_EQ(WEXITSTATUS(status), 0);
      if (body.reply == 0) {
        EXPECT_EQ(replies.size(), 800u);
      } else {
        ASSERT_FALSE(replies.empty());
        // "m" without its mode byte reads a zero byte: a bad mode, aborted.
        const char expected = (body.reply == 'm' && cut == 1) ? 'A' : body.reply;
        EXPECT_EQ(replies[0], expected);
      }
    }
  }
  fs::remove_all(dir);
}

// "q" gets its kind byte with a single read; at end of input that read
// fails and the request is aborted.
TEST(EndOfInput, LocatorWithoutItsKindAborts) {
  Driver d(vxtest::driver_options());
  start(d);
  d.send_byte('q');
  d.close_requests();
  EXPECT_EQ(d.read_byte(), 'A');
  EXPECT_EQ(d.wait_exit(), 0);
}

}  // namespace
