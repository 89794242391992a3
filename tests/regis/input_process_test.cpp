// Graphic input, menus and the terminal's refusals through the real driver,
// with a pseudo-terminal as the user's terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

const std::string kEsc = "\033";
const std::string kRequest = kEsc + "PpR(P(I))";
const std::string kHelp = "Enter an item from the menu, or 0 to exit\n";

vxhost::DriverOptions pty_options() {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.terminal = vxhost::TerminalKind::Pty;
  return o;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits until the terminal output holds text at least n times.
bool wait_for(const Driver& d, const std::string& text, std::size_t n = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (occurrences(d.terminal_output(), text) < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Terminal output arrives beside the replies: a hook request leaves a
// marker line after everything the driver wrote before it, and the output
// up to the marker is returned.
std::string output_so_far(Driver& d, int tag) {
  const std::string marker = "hook not implemented for this device (type=" + std::to_string(tag) + ")\n";
  EXPECT_EQ(d.hook(tag, {}, {}).reply, 'h');
  EXPECT_TRUE(wait_for(d, marker));
  const std::string out = d.terminal_output();
  return out.substr(0, out.find(marker));
}

// Types keys and waits until the terminal has echoed them: the pty echoes
// asynchronously, so an echo still on its way could land inside the text the
// driver writes next.  Returns end of line as "\n", end of input unechoed.
void type_and_await_echo(Driver& d, const std::string& keys) {
  std::string echo;
  for (char c : keys) {
    if (c == '\r') echo += '\n';
    else if (c != '\x04') echo += c;
  }
  d.type(keys);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::string out = d.terminal_output();
    std::erase(out, '\r');
    if (out.find(echo) != std::string::npos) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no echo of the typed keys";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Forgets everything the driver has written so far.
void drain(Driver& d) {
  output_so_far(d, 0);
  d.clear_terminal();
}

// device = bgrp(36) + bgrp(37) * user, and the same for y.
void set_transform(Driver& d, float xoff, float xscale, float yoff, float yscale) {
  const std::vector<float> pairs{36.0f, xoff, 37.0f, xscale, 38.0f, yoff, 39.0f, yscale};
  ASSERT_EQ(d.set_params(pairs), 'D');
}

TEST(GraphicInputProcess, Vt240ReportGivesTheKeyAndTheUserPosition) {
  Driver d(pty_options());
  const std::vector<float> params{0.0f, 1.0f, 2.0f, -240.0f};
  const vxhost::Block block = d.init_with(params);
  ASSERT_EQ(block[29], -240.0f);  // the VT240 graphic cursor
  set_transform(d, 10.0f, 2.0f, 20.0f, 4.0f);
  drain(d);
  d.send_byte('q');
  d.send_byte('w');
  ASSERT_TRUE(wait_for(d, kRequest));
  d.type("A[350,120]\r");
  ASSERT_EQ(d.read_byte(), 'q');
  EXPECT_EQ(d.read_real(), 170.0f);
  EXPECT_EQ(d.read_real(), 25.0f);
  EXPECT_EQ(d.read_int(), 65);
  const std::string out = output_so_far(d, 1);
  EXPECT_EQ(out, kRequest + kEsc + "\\" + kEsc + "PpP[350,120]" + kEsc + "\\");  // no echo
  // Echo is back on afterwards.
  d.type("later\r");
  EXPECT_TRUE(wait_for(d, "later"));
}

TEST(GraphicInputProcess, Vt240ReturnEndsSeveralPositions) {
  Driver d(pty_options());
  const vxhost::Block block = d.init_with(std::vector<float>{0.0f});
  ASSERT_EQ(block[29], -240.0f);  // the VT240 graphic cursor
  set_transform(d, 0.0f, 1.0f, 0.0f, 2.0f);
  d.send_byte('Q');
  d.send_int(3);
  ASSERT_TRUE(wait_for(d, kRequest, 1));
  d.type("a[100,200]\r");
  ASSERT_TRUE(wait_for(d, kRequest, 2));
  d.type("b[300,400]\r");
  ASSERT_TRUE(wait_for(d, kRequest, 3));
  d.type("\r[5,5]\r");  // Return: the key's line, then the rest of the report
  ASSERT_EQ(d.read_byte(), 'Q');
  ASSERT_EQ(d.read_int(), 2);
  std::vector<float> xy(4);
  d.read_exact(xy.data(), 16);
  EXPECT_EQ(xy, (std::vector<float>{100.0f, 300.0f, 100.0f, 200.0f}));
  const std::string out = output_so_far(d, 1);
  // The last report's terminator, then the one that ends the input.
  EXPECT_TRUE(out.ends_with(kRequest + kEsc + "\\" + kEsc + "\\")) << out;
}

TEST(GraphicInputProcess, TypedCoordinatesOnTheVt125) {
  Driver d(pty_options());
  d.init_with(std::vector<float>{0.0f, 1.0f, 2.0f, -125.0f});
  set_transform(d, 10.0f, 100.0f, 0.0f, 50.0f);

  d.send_byte('q');
  d.send_byte('w');
  ASSERT_TRUE(wait_for(d, "x,y: "));
  d.type("1.5, 2\r");
  ASSERT_EQ(d.read_byte(), 'q');
  EXPECT_EQ(d.read_real(), 1.5f);
  EXPECT_EQ(d.read_real(), 2.0f);
  EXPECT_EQ(d.read_int(), 0);

  // The no-wait locator warns the first time only.
  for (int i = 0; i < 2; ++i) {
    d.type("1.5\r");
    const Driver::Locator l = d.locate('i');
    EXPECT_EQ(l.reply, 'q');
    EXPECT_EQ(l.key, -1);
  }
  EXPECT_EQ(occurrences(output_so_far(d, 1),
                        "Graphical input must be interrupt driven on this device.\n"),
            1u);

  d.type("1 1\r2,2\rdone\r");
  const Driver::Positions p = d.read_points(5);
  EXPECT_EQ(p.reply, 'Q');
  EXPECT_EQ(p.x, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(p.y, (std::vector<float>{1.0f, 2.0f}));
}

TEST(GraphicInputProcess, InterruptWhileTypingEndsTheRequest) {
  Driver d(pty_options());
  d.init_with(std::vector<float>{0.0f, 1.0f, 2.0f, -125.0f});
  set_transform(d, 0.0f, 1.0f, 0.0f, 1.0f);
  drain(d);
  d.send_byte('Q');
  d.send_int(4);
  ASSERT_TRUE(wait_for(d, "x,y: "));
  d.interrupt();
  EXPECT_EQ(d.read_byte(), 'B');
  EXPECT_TRUE(wait_for(d, "x,y: " + kEsc + "\\"));
  EXPECT_EQ(d.sync(), 'W');
  d.type("3 4\r");
  const Driver::Locator l = d.locate('w');
  EXPECT_EQ(l.reply, 'q');
  EXPECT_EQ(l.x, 3.0f);
  EXPECT_EQ(l.key, 0);
}

TEST(MenuProcess, AnswersByNumberByTextOutOfRangeAndAtEndOfInput) {
  Driver d(pty_options());
  const std::vector<std::string> items{"Colours", "red", "green"};
  struct Case {
    std::string keys;
    int selection;
    std::size_t helps;
  };
  const std::vector<Case> cases{
      {"2\r", 2, 0},
      {"green\r", 2, 0},
      {"5\rblue\r-1\r0\r", 0, 3},
      {"2abc\r", 2, 0},
      {"red \rgreen\r", 2, 1},
      {std::string(100, 'x') + "\r1\r", 1, 1},  // the overlong line is one bad answer
      {"\x04", 0, 0},                             // end of input
  };
  int tag = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    drain(d);
    type_and_await_echo(d, c.keys);
    const Driver::Menu m = d.menu(items);
    EXPECT_EQ(m.reply, 'z');
    EXPECT_EQ(m.selection, c.selection);
    const std::string out = output_so_far(d, ++tag);
    EXPECT_NE(out.find("Colours\n1: red\n2: green\nSelection: "), std::string::npos) << out;
    EXPECT_EQ(occurrences(out, kHelp), c.helps);
    EXPECT_EQ(occurrences(out, "Selection: "), c.helps + 1);
  }
}

// A menu needs at least its title: one of no texts (n = 0, or a body cut
// before its title arrived whole) is refused with "A" before anything is
// listed or read, so the user's answers stay for the next menu.  A title
// alone is a menu: it is listed and only 0 is an answer.  (The answers are
// typed ahead and end with end of input, so a menu served by mistake
// returns instead of waiting.)
TEST(MenuProcess, WithoutItsTitleTheMenuIsRefusedATitleAloneIsServed) {
  {
    Driver d(pty_options());
    d.init();
    drain(d);
    type_and_await_echo(d, "1\r0\r\x04");
    ASSERT_EQ(d.menu({}).reply, 'A');
    EXPECT_EQ(output_so_far(d, 1).find("Selection: "), std::string::npos);
    const Driver::Menu m = d.menu({"Nothing here"});
    EXPECT_EQ(m.reply, 'z');
    EXPECT_EQ(m.selection, 0);
    const std::string out = output_so_far(d, 2);
    EXPECT_NE(out.find("Nothing here\nSelection: " + kHelp + "Selection: "), std::string::npos) << out;
    EXPECT_EQ(occurrences(out, "Selection: "), 2u);
    EXPECT_EQ(d.sync(), 'W');
  }
  {
    Driver d(pty_options());
    d.init();
    drain(d);
    type_and_await_echo(d, "\x04");
    d.send_byte('z');
    d.send_byte('m');
    const std::int32_t head[4] = {2, 10, 6, 4};
    d.send_ints(head);
    d.send("Tit", 3);  // the title's six bytes never arrive
    d.close_requests();
    EXPECT_EQ(d.read_byte(), 'A');
    EXPECT_EQ(d.wait_exit(), 0);
    EXPECT_EQ(d.terminal_output().find("Selection: "), std::string::npos);
  }
}

TEST(RefusalsProcess, HookColourMapBrushAndSpinAnswerWithoutDrawing) {
  Driver d(vxtest::driver_options());
  d.init();
  drain(d);
  const std::vector<std::int32_t> a{7, 8}, b{9};
  const Driver::Hook h = d.hook(42, a, b);
  EXPECT_EQ(h.reply, 'h');
  EXPECT_EQ(h.a, a);
  EXPECT_EQ(h.b, b);
  EXPECT_EQ(d.colour_map(a, a, a, a), 'c');
  const std::vector<float> data{1.0f, 2.0f, 3.0f, 4.0f};
  const std::vector<std::int32_t> sel{1, 1};
  const Driver::Brush br = d.brush(2, 2, data, {"u", "v"}, {"r1", "r2"}, sel);
  EXPECT_EQ(br.reply, 'b');
  EXPECT_TRUE(br.rows.empty());
  EXPECT_EQ(d.spin(2, 2, data, {"u", "v"}, 'x', sel), 'r');
  EXPECT_EQ(output_so_far(d, 1),
            "hook not implemented for this device (type=42)\n"
            "This device driver cannot change its color map.\n"
            "You cannot brush with this device driver.\n"
            "This device driver does not support spinning.\n");
}

TEST(ImageProcess, CellsArriveAsRectanglesAndThePositionEndsAtTheFirstCorner) {
  Driver d(vxtest::driver_options());
  d.init();
  set_transform(d, 0.0f, 1.0f, 0.0f, 1.0f);
  drain(d);
  const std::vector<float> x{0.0f, 10.0f, 20.0f}, y{0.0f, 10.0f}, z{1.0f, 3.0f};
  EXPECT_EQ(d.image(x, y, z, 0.0f, 5.0f, -9.0f), 'i');
  const std::string out = output_so_far(d, 1);
  EXPECT_NE(out.find("V(B)[0,10][10,10][10,0](E)"), std::string::npos) << out;
  EXPECT_NE(out.find("V(B)[10,10][20,10][20,0](E)"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(kEsc + "PpP[0,0]")) << out;
}

}  // namespace
