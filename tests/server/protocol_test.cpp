// The request protocol through the real driver process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <limits>
#include <vector>

#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;
using vxtest::driver_options;

std::string int_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(Protocol, EmptyInputEndsQuietlyWithStatusZero) {
  Driver d(driver_options());
  d.close_requests();
  const int status = d.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THROW(d.read_byte(100), vxhost::ProtocolError);  // end of input, no byte
  EXPECT_EQ(d.terminal_output(), "");
}

TEST(Protocol, InitialiseOnceThenReportTheCurrentBlock) {
  Driver d(driver_options());
  const vxhost::Block first = d.init();
  const float pair[2] = {9.0f, 3.5f};
  EXPECT_EQ(d.set_params(pair), 'D');
  const vxhost::Block second = d.init();
  EXPECT_EQ(second[8], 3.5f);
  for (int i = 0; i < 200; ++i)
    if (i != 8) {
      EXPECT_EQ(std::memcmp(&first[i], &second[i], 4), 0) << i;
    }
  // "M" after initialisation reads no body: the next byte is a request.
  d.send_byte('M');
  vxhost::Block third;
  d.read_exact(third.data(), sizeof third);
  EXPECT_EQ(third[8], 3.5f);
  EXPECT_EQ(d.sync(), 'W');
}

TEST(Protocol, AcknowledgementsAndReplyWidths) {
  Driver d(driver_options());
  const float no_pause[1] = {0};
  d.init_with(no_pause);
  const float pair[4] = {6.0f, 1.25f, 7.0f, -2.5f};
  d.set_params(pair);
  const std::vector<float> none;
  const Driver::Point lines = d.lines(none, none);
  EXPECT_EQ(lines.reply, 'L');
  EXPECT_EQ(lines.x, 1.25f);
  EXPECT_EQ(lines.y, -2.5f);
  EXPECT_EQ(d.points(none, none).reply, 'P');
  EXPECT_EQ(d.polygon(none, none).reply, 'G');
  EXPECT_EQ(d.segments(none, none, none, none).reply, 'S');
  EXPECT_EQ(d.wrap(), 'X');
  EXPECT_EQ(d.sync(), 'W');  // "X" does not end the driver
  EXPECT_EQ(d.redraw(), 'd');
  EXPECT_EQ(d.mode('t').mode, 't');
  const std::int32_t a[2] = {5, 6}, b[1] = {7};
  const Driver::Hook hook = d.hook(3, a, b);
  EXPECT_EQ(hook.reply, 'h');
  EXPECT_EQ(hook.a, (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(hook.b, (std::vector<std::int32_t>{7}));
  const std::int32_t cm[1] = {1};
  EXPECT_EQ(d.colour_map(cm, cm, cm, cm), 'c');
  EXPECT_EQ(d.ext_discard('l', "abc"), 'z');
  EXPECT_FALSE(d.reply_ready(50));  // exactly one zero byte followed the "z"
}

TEST(Protocol, UnknownBytesGetTwoDiagnosticLinesAndNoReply) {
  Driver d(driver_options());
  d.send_byte('F');
  d.send_byte('\x01');
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_TRUE(d.wait_terminal("Bad operation to device driver: \x01.\n"));
  EXPECT_NE(d.terminal_output().find("Pipe error.\nBad operation to device driver: F.\n"),
            std::string::npos);
}

TEST(Protocol, BadModeAndLocatorBytesAbort) {
  Driver d(driver_options());
  d.init();
  d.send_byte('m');
  d.send_byte('x');
  EXPECT_EQ(d.read_byte(), 'A');
  d.send_byte('q');
  d.send_byte('k');
  EXPECT_EQ(d.read_byte(), 'A');
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_TRUE(d.wait_terminal("Expecting i or w after q, got k=153.\n"));
  EXPECT_NE(d.terminal_output().find("Pipe error.\nBad operation to device driver: m x.\n"),
            std::string::npos);
}

TEST(Protocol, NegativeCountsAbortAndKeepTheStreamInStep) {
  Driver d(driver_options());
  d.init();
  d.send_byte('L');
  d.send_int(-1);
  EXPECT_EQ(d.read_byte(), 'A');
  d.send_byte('T');  // the fixed fields after the count are still read
  d.send_int(-3);
  const float xya[3] = {0.5f, 0.5f, 0.0f};
  d.send_reals(xya);
  EXPECT_EQ(d.read_byte(), 'A');
  d.send_byte('z');
  d.send_byte('m');
  d.send_int(1);
  d.send_int(2);  // total smaller than the item length
  const std::int32_t len = 4;
  d.send_int(len);
  d.send("abc", 4);
  EXPECT_EQ(d.read_byte(), 'A');
  EXPECT_EQ(d.sync(), 'W');
}

// A hook with a negative count reads nothing for that list but reads the
// other one, and is refused: the counts never come back to the host.
TEST(Protocol, HookWithANegativeCountAbortsInStep) {
  Driver d(driver_options());
  d.init();
  struct Case {
    std::int32_t na;
    std::vector<std::int32_t> a;
    std::int32_t nb;
    std::vector<std::int32_t> b;
  };
  const Case cases[] = {
      {-1, {}, 2, {7, 8}},
      {1, {5}, -3, {}},
      {-2, {}, -1, {}},
      {std::numeric_limits<std::int32_t>::min(), {}, 1, {9}},
  };
  for (const Case& c : cases) {
    d.send_byte('h');
    d.send_int(4);
    d.send_int(c.na);
    for (const std::int32_t v : c.a) d.send_int(v);
    d.send_int(c.nb);
    for (const std::int32_t v : c.b) d.send_int(v);
    EXPECT_EQ(d.read_byte(), 'A') << c.na << " " << c.nb;
    // The next request is read from its own first byte.
    const std::int32_t a[1] = {11}, b[1] = {12};
    const Driver::Hook next = d.hook(5, a, b);
    EXPECT_EQ(next.reply, 'h') << c.na << " " << c.nb;
    EXPECT_EQ(next.a, (std::vector<std::int32_t>{11}));
    EXPECT_EQ(next.b, (std::vector<std::int32_t>{12}));
  }
  d.hook(6, {}, {});
  ASSERT_TRUE(d.wait_terminal("hook not implemented for this device (type=6)\n"));
  // The refused hooks never reached the device, and nothing of their
  // bodies was taken for a request.
  const std::string out = d.terminal_output();
  EXPECT_EQ(out.find("(type=4)"), std::string::npos) << out;
  EXPECT_EQ(out.find("Bad operation"), std::string::npos) << out;
}

TEST(Protocol, PrintgraphParameterRequestsStayInStep) {
  Driver d(driver_options());
  d.init();
  EXPECT_EQ(d.ps_param('Q', ""), 'z');    // unlisted c2 reads nothing more
  EXPECT_EQ(d.ps_param('l', "x"), 'z');   // unlisted c3 reads no int
  EXPECT_EQ(d.ps_list('p', {"%!PS", "/PVer 1 def"}), 'z');
  EXPECT_EQ(d.ps_list('?', {"dropped"}), 'z');
  EXPECT_EQ(d.ps_string_param('o', "out.ps"), 'z');
  std::string matrix;
  const std::int32_t nm[2] = {2, 3};
  const float values[6] = {0, 0.5f, 1, 1, 0.5f, 0};
  matrix.append("g");
  matrix.append(reinterpret_cast<const char*>(nm), 8);
  matrix.append(reinterpret_cast<const char*>(values), 24);
  EXPECT_EQ(d.ps_param('c', matrix), 'z');
  const float region[4] = {0, 0, 612, 792};
  EXPECT_EQ(d.ps_param('r', std::string(reinterpret_cast<const char*>(region), 16)), 'z');
  EXPECT_EQ(d.ps_param('a', int_bytes(1)), 'z');
  std::string append_flag = "a";
  append_flag += int_bytes(1);
  EXPECT_EQ(d.ps_param('l', append_flag), 'z');
  // A string sent without its NUL is still taken safely.
  std::string title = int_bytes(3);
  title += "abc";
  EXPECT_EQ(d.ps_param('t', title), 'z');
  EXPECT_EQ(d.sync(), 'W');
}

TEST(Protocol, BackgroundModeRefusesInputAndBrushing) {
  vxhost::DriverOptions o = driver_options();
  o.env_set = {"BATCH=1"};
  Driver d(o);
  d.init();
  const float x[2] = {0.1f, 0.9f}, y[2] = {0.1f, 0.9f};
  EXPECT_EQ(d.lines(x, y).reply, 'L');
  EXPECT_EQ(d.read_points(3).reply, 'A');
  EXPECT_EQ(d.locate('w').reply, 'A');
  const float data[1] = {1};
  const std::int32_t sel[1] = {0};
  EXPECT_EQ(d.brush(1, 1, data, {"c"}, {"r"}, sel).reply, 'A');
  EXPECT_EQ(d.spin(1, 1, data, {"c"}, 'x', sel), 'A');
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_TRUE(d.wait_terminal("Error:  no spinning in background\n"));
  const std::string out = d.terminal_output();
  EXPECT_NE(out.find("Error:  No graphic input in background\n"), std::string::npos);
  EXPECT_NE(out.find("Error:  No brushing in background\n"), std::string::npos);
}

TEST(Protocol, BackgroundModeDrawsForTheListedDeviceCodes) {
  for (const float code : {-470.0f, -424.0f, -423.0f}) {
    vxhost::DriverOptions o = driver_options();
    o.env_set = {"BATCH=1"};
    Driver d(o);
    const float params[4] = {0, 1, 2, code};
    d.init_with(params);
    const float data[1] = {1};
    const std::int32_t sel[1] = {0};
    const Driver::Brush b = d.brush(1, 1, data, {"c"}, {"r"}, sel);
    EXPECT_EQ(b.reply, 'b') << code;
    EXPECT_TRUE(b.rows.empty());
  }
}

TEST(Protocol, OutOfMemoryAbortsAndTheDriverGoesOn) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = driver_options();
  o.address_space_limit = 64L << 20;
  Driver d(o);
  d.init();
  d.send_byte('L');
  const std::int32_t n = 1 << 24;  // 64 MB an array: more than the limit
  d.send_int(n);
  // The message comes as soon as the room is refused; the reply only once
  // the body has been read and dropped.
  EXPECT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));
  EXPECT_FALSE(d.reply_ready(100));
  const std::vector<float> x(static_cast<std::size_t>(n), 0.5f);
  d.send_reals(x);
  d.send_reals(x);
  EXPECT_EQ(d.read_byte(), 'A');
  // The next request is served, and every allocation after the failure is
  // traced.
  const float p[2] = {0.1f, 0.2f};
  EXPECT_EQ(d.lines(p, p).reply, 'L');
  EXPECT_TRUE(d.wait_terminal("my_calloc : ("));
  const std::string out = d.terminal_output();
  const auto first = out.find("Out of memory. Restart TALVEX.\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("Out of memory. Restart TALVEX.\n", first + 1), std::string::npos);
  EXPECT_EQ(out.find("Bad operation"), std::string::npos);
}

}  // namespace
