// vxhost term through a pseudo-terminal: the test is the user's terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/screen/preview_regis.h"
#include "host/formats/sixel.h"
#include "support/driver_fixture.h"
#include "support/pty_user.h"

namespace {

using vxtest::PtyUser;
using vxtest::PtyUserOptions;

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// vxhost term recording into dir/term.regis, running COMMAND.
PtyUserOptions term(const std::string& dir, std::vector<std::string> command, std::vector<std::string> flags = {}) {
  PtyUserOptions o;
  o.dir = dir;
  o.argv = {VXHOST_PATH, "term", "--record", dir + "/term.regis"};
  o.argv.insert(o.argv.end(), flags.begin(), flags.end());
  o.argv.push_back("--");
  o.argv.insert(o.argv.end(), command.begin(), command.end());
  return o;
}

std::vector<std::string> run_script(const std::string& script) {
  return {VXHOST_PATH, "run", "--driver", VXREGIS_PATH, script};
}

std::vector<std::string> shell(const std::string& text) { return {"/bin/sh", "-c", text}; }

// Keep reading the terminal until the recorded stream holds text.
bool wait_recorded(PtyUser& user, const std::string& dir, const std::string& text) {
  return user.wait_for([&](const std::string&) { return vxtest::read_file(dir + "/term.regis").find(text) != std::string::npos; });
}

TEST(Term, LastFrameIsThePreviewOfTheStreamPixelForPixel) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, run_script(std::string(VX_SOURCE_DIR) + "/examples/sample.vxs")));
  ASSERT_EQ(user.wait_exit(), 0) << user.output();

  const auto frames = vxhost::sixel_strings(user.output());
  ASSERT_FALSE(frames.empty());
  const auto last = vxhost::decode_sixel(frames.back());
  ASSERT_TRUE(last.has_value());
  const vxhost::RegisPicture preview = vxhost::render_regis(vxtest::read_file(dir + "/term.regis"));
  const vxhost::Screen& expected = preview.whole_shown;
  ASSERT_EQ(last->width, expected.width);
  ASSERT_EQ(last->height, expected.height);
  int differ = 0, lit = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      differ += last->lit(x, y) != expected.at(x, y) ? 1 : 0;
      lit += expected.at(x, y) ? 1 : 0;
    }
  EXPECT_EQ(differ, 0);
  // Every pixel is painted, and the picture holds the drawing and the
  // replies vxhost run printed on the text screen.
  EXPECT_EQ(std::count(last->pixels.begin(), last->pixels.end(), -1), 0);
  EXPECT_GT(lit, 2000);
  EXPECT_NE(preview.whole, preview.screen);
  EXPECT_EQ(preview.whole, expected);
}

// Another program's ReGIS (no addressing of its own, several writing
// registers) reaches the user's terminal right side up and in the greys of
// the preview.
TEST(Term, AnotherProgramsPlotShowsInItsGreysRightSideUp) {
  const std::string dir = vxtest::scratch_dir();
  const std::string fixture = std::string(VX_SOURCE_DIR) + "/tests/host/screen/fixtures/gnuplot-lines16.regis";
  PtyUser user(term(dir, {"/bin/cat", fixture}));
  ASSERT_EQ(user.wait_exit(), 0) << user.output();
  const auto frames = vxhost::sixel_strings(user.output());
  ASSERT_FALSE(frames.empty());
  const auto last = vxhost::decode_sixel(frames.back());
  ASSERT_TRUE(last.has_value());
  const vxhost::GreyImage expected = vxhost::grey_image(vxhost::render_regis(vxtest::read_file(fixture)).whole_shown);
  ASSERT_EQ(last->width, expected.width);
  ASSERT_EQ(last->height, expected.height);
  int differ = 0, title = 0;
  std::set<int> greys;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const std::size_t k =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(expected.width) + static_cast<std::size_t>(x);
      const int c = last->pixels[k];
      if (c < 0) {
        ++differ;
        continue;
      }
      const int percent = last->colours[static_cast<std::size_t>(c)][0];
      differ += std::abs(percent - expected.pixels[k] * 100 / 255) <= 1 ? 0 : 1;
      greys.insert(percent);
      title += y >= 12 && y < 40 && x >= 350 && x < 500 && last->lit(x, y) ? 1 : 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GE(greys.size(), 3u);
  EXPECT_GT(title, 40);  // the title, near the top
}

// One locate: what the user does while the cross-hair waits, and the reply
// vxhost run prints.  The line drawn first leaves the ReGIS position, and so
// the cross-hair, at [400,200], pixel (400, 279).
struct LocateCase {
  const char* what;
  std::string pixel_mouse_mode;  // the terminal's answer about pixel mouse reports
  std::string keys;
  const char* reply;
};

TEST(Term, LocateAnswersAsTheTerminalDoes) {
  const LocateCase cases[] = {
      {"arrows, shift-up moves ten, then a key", "", "\x1b[C\x1b[C\x1bOC\x1b[1;2A" "a", "locate: q 403 210 key 97"},
      {"left click, reported in cells of 10 by 20", "", "\x1b[<0;41;11M", "locate: q 405 269 key 49"},
      {"motion, then a right click reported in pixels", "\x1b[?1016;2$y", "\x1b[<35;300;300M\x1b[<2;121;81M",
       "locate: q 120 399 key 51"},
      {"an unknown key is ignored, Return gives no position", "", "\x1b[15~\r", "key -1"},
      {"Ctrl-C gives no position either", "", "\x03", "key -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    write_file(dir + "/locate.vxs",
               "init-device 0 1 2 -240\nset 36 0 37 1 38 0 39 1\nlines 400 200 400 200\nlocate w\n");
    PtyUserOptions o = term(dir, run_script(dir + "/locate.vxs"));
    o.pixel_mouse_mode = c.pixel_mouse_mode;
    PtyUser user(o);
    // Mouse reports are turned on while the cross-hair is up.
    ASSERT_TRUE(user.wait_for("\x1b[?1006h")) << user.output();
    user.type(c.keys);
    EXPECT_EQ(user.wait_exit(), 0);
    const std::string recorded = vxtest::read_file(dir + "/term.regis");
    EXPECT_NE(recorded.find("\x1bPpR(P(I))"), std::string::npos);
    EXPECT_NE(recorded.find(c.reply), std::string::npos) << recorded;
    EXPECT_NE(user.output().find("\x1b[?1006l"), std::string::npos);  // and off again
  }
}

// The cross-hair shows on a screen erased to white: it is drawn dark there.
TEST(Term, CrossHairStandsOutOnAWhiteScreen) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(
      term(dir, shell("printf '\\033PpS(I3)S(E)P[400,240]R(P(I))\\033\\\\'; read -r answer; echo \"[$answer]\"")));
  ASSERT_TRUE(user.wait_for("\x1b[?1006h")) << user.output();
  // A frame with the cross-hair after the mouse reports are on.
  ASSERT_TRUE(user.wait_for([](const std::string& out) {
    const std::size_t on = out.find("\x1b[?1006h");
    return on != std::string::npos && !vxhost::sixel_strings(out.substr(on)).empty() &&
           out.find("\x1b\\", out.rfind("\x1bP0;1;0q")) != std::string::npos;
  })) << user.output();
  user.type("a");
  EXPECT_EQ(user.wait_exit(), 0);
  const std::string out = user.output();
  const std::string locating = out.substr(out.find("\x1b[?1006h"));
  const auto frames = vxhost::sixel_strings(locating);
  ASSERT_FALSE(frames.empty());
  const auto frame = vxhost::decode_sixel(frames.front());
  ASSERT_TRUE(frame.has_value());
  EXPECT_FALSE(frame->lit(400, 240));
  EXPECT_FALSE(frame->lit(405, 240));
  EXPECT_FALSE(frame->lit(400, 235));
  EXPECT_TRUE(frame->lit(300, 100));
  EXPECT_TRUE(frame->lit(420, 260));
}

TEST(Term, KeysWindowSizeAndExitStatusReachTheCommand) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("stty size; while [ \"$(stty size)\" = '24 80' ]; do sleep 0.05; done; stty size; "
                               "read line; echo \"got [$line]\"; exit 7")));
  ASSERT_TRUE(wait_recorded(user, dir, "24 80"));
  user.resize(30, 100, 1000, 600);
  ASSERT_TRUE(wait_recorded(user, dir, "30 100"));
  user.type("hello\r");
  EXPECT_EQ(user.wait_exit(), 7);
  EXPECT_NE(vxtest::read_file(dir + "/term.regis").find("got [hello]"), std::string::npos);
}

TEST(Term, CtrlCInterruptsTheCommand) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("trap 'echo interrupted; exit 5' INT; echo ready; while :; do sleep 0.1; done")));
  ASSERT_TRUE(wait_recorded(user, dir, "ready"));
  user.type("\x03");
  EXPECT_EQ(user.wait_exit(), 5);
  EXPECT_NE(vxtest::read_file(dir + "/term.regis").find("interrupted"), std::string::npos);
}

// The terminal's device attributes decide whether COMMAND runs at all.
TEST(Term, RunsOnlyOnATerminalThatDrawsSixel) {
  struct Case {
    const char* what;
    std::string attributes;
    std::vector<std::string> flags;
    std::vector<std::string> command;
    int status;
    const char* message;  // on the terminal; empty: COMMAND ran
  };
  const Case cases[] = {
      {"sixel listed", "\x1b[?63;1;4;22c", {}, shell("touch ran"), 0, ""},
      {"no sixel", "\x1b[?62;22c", {}, shell("touch ran"), 125, "do not list 4"},
      {"no answer", "", {}, shell("touch ran"), 125, "did not answer the device attributes request"},
      {"--sixel overrules", "\x1b[?62;22c", {"--sixel"}, shell("touch ran"), 0, ""},
      {"missing command", "\x1b[?62;4c", {}, {"/nonexistent/program"}, 127, "cannot run /nonexistent/program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    PtyUserOptions o = term(dir, c.command, c.flags);
    o.attributes = c.attributes;
    PtyUser user(o);
    EXPECT_EQ(user.wait_exit(), c.status);
    struct stat st {};
    const bool ran = ::stat((dir + "/ran").c_str(), &st) == 0;
    if (*c.message == '\0') {
      EXPECT_TRUE(ran);
      EXPECT_FALSE(vxhost::sixel_strings(user.output()).empty());
    } else {
      EXPECT_FALSE(ran);
      EXPECT_NE(user.output().find(c.message), std::string::npos) << user.output();
      EXPECT_TRUE(vxhost::sixel_strings(user.output()).empty());
    }
  }
}

}  // namespace
