// vxhost term through a pseudo-terminal: the test is the user's terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "host/screen/preview_regis.h"
#include "host/formats/image_protocol.h"
#include "host/formats/sixel.h"
#include "support/driver_fixture.h"
#include "support/image_frames.h"
#include "support/page_compare.h"
#include "support/pty_user.h"

namespace {

using vxhost::ImageProtocol;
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

// The last sixel image the user's terminal was sent.
std::optional<vxhost::SixelImage> last_frame(const std::string& output) {
  const auto frames = vxhost::sixel_strings(output);
  if (frames.empty()) return std::nullopt;
  return vxhost::decode_sixel(frames.back());
}

// A command that writes ReGIS (octal escapes for printf) and ends.
std::vector<std::string> draw(const std::string& regis) { return shell("printf '\\033Pp" + regis + "\\033\\\\'"); }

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

// Whether the last frame on the user's terminal is the screen of the
// recorded stream, with the cell at line, column inverted when a cursor is
// expected there.
bool last_frame_shows(const std::string& output, const std::string& recorded, std::optional<std::pair<int, int>> cursor) {
  const auto frames = vxhost::sixel_strings(output);
  if (frames.empty()) return false;
  const auto last = vxhost::decode_sixel(frames.back());
  vxhost::TerminalScreen screen(false);
  screen.feed(recorded);
  const vxhost::Screen expected = screen.view();
  if (!last || last->width != expected.width || last->height != expected.height) return false;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const bool in_cursor = cursor && y / 20 == cursor->first && x / 10 == cursor->second;
      if (last->lit(x, y) != (expected.at(x, y) != in_cursor)) return false;
    }
  return true;
}

// A block cursor stands after COMMAND's prompt, written in renditions, and
// goes when COMMAND hides it.
TEST(Term, TextCursorAtThePromptUntilTheCommandHidesIt) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("printf '\\033[1mbold\\033[0m \\033[4;7mrev\\033[0m> '; read a; "
                               "printf '\\033[?25lhidden> '; read b")));
  const auto shows = [&](std::optional<std::pair<int, int>> cursor, const char* text) {
    return user.wait_for([&](const std::string& out) {
      const std::string recorded = vxtest::read_file(dir + "/term.regis");
      return recorded.find(text) != std::string::npos && last_frame_shows(out, recorded, cursor);
    });
  };
  EXPECT_TRUE(shows(std::pair{0, 10}, "> ")) << "the cursor after \"bold rev> \"";
  user.type("x\r");
  EXPECT_TRUE(shows(std::nullopt, "hidden> ")) << "no cursor once hidden";
  user.type("\r");
  EXPECT_EQ(user.wait_exit(), 0);
  // The renditions reached the screen the frames were compared with.
  vxhost::TerminalScreen screen(false);
  screen.feed(vxtest::read_file(dir + "/term.regis"));
  const vxhost::Screen s = screen.view();
  int underline = 0;
  for (int x = 50; x < 80; ++x) underline += s.at(x, 19) ? 0 : 1;  // reversed: the bottom row dark
  EXPECT_EQ(underline, 30);
}

// COMMAND writes an unfinished ReGIS coordinate far longer than the screen
// keeps of a piece: vxhost term reads it in memory that does not grow with
// it, skips it, and draws what follows.
TEST(Term, AnEndlessCoordinateIsReadInBoundedMemory) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  const std::size_t coordinate = std::size_t{128} << 20, limit = std::size_t{48} << 20;
  PtyUserOptions o;
  o.dir = vxtest::scratch_dir();
  o.argv = {"/usr/bin/prlimit", "--as=" + std::to_string(limit), "--", VXHOST_PATH, "term", "--", "/bin/sh", "-c",
            "printf '\\033PpS(A[0,479][799,0])P['; head -c " + std::to_string(coordinate) +
                " /dev/zero | tr '\\0' 5; printf ']P[10,10]V[200,10]\\033\\\\'"};
  PtyUser user(o);
  ASSERT_EQ(user.wait_exit(120000), 0) << user.output().substr(0, 2000);
  const auto frames = vxhost::sixel_strings(user.output());
  ASSERT_FALSE(frames.empty());
  const auto last = vxhost::decode_sixel(frames.back());
  ASSERT_TRUE(last.has_value());
  for (int x = 10; x <= 200; ++x) EXPECT_TRUE(last->lit(x, 469)) << x;
}

// One locate: what the user does while the cross-hair waits, and the reply
// vxhost run prints.  The line drawn first leaves the ReGIS position, and so
// the cross-hair, at [400,200], pixel (400, 279).
struct LocateCase {
  const char* what;
  std::string pixel_mouse_mode;  // the terminal's answer about pixel mouse reports
  std::string keys;
  const char* reply;
  std::string cell_size = "";  // the terminal's answer about its cells
  int x_pixels = 800, y_pixels = 480;  // the window
};

TEST(Term, LocateAnswersAsTheTerminalDoes) {
  const LocateCase cases[] = {
      {"arrows, shift-up moves ten, then a key", "", "\x1b[C\x1b[C\x1bOC\x1b[1;2A" "a", "locate: q 403 210 key 97"},
      {"left click, reported in cells of 10 by 20", "", "\x1b[<0;41;11M", "locate: q 405 269 key 49"},
      {"motion, then a right click reported in pixels", "\x1b[?1016;2$y", "\x1b[<35;300;300M\x1b[<2;121;81M",
       "locate: q 120 399 key 51"},
      {"an unknown key is ignored, Return gives no position", "", "\x1b[15~\r", "key -1"},
      {"Ctrl-C gives no position either", "", "\x03", "key -1"},
      // The mouse maps back through the picture's scale, and a report
      // beyond the picture is taken at its edge, however far.
      {"a 2x picture: the click's pixel is halved", "\x1b[?1016;2$y", "\x1b[<0;201;101M", "locate: q 100 429 key 49", "",
       1600, 960},
      {"a click far beyond the picture, in pixels", "\x1b[?1016;2$y", "\x1b[<0;99999999;99999999M",
       "locate: q 799 0 key 49"},
      {"a click in cells of a million pixels", "", "\x1b[<0;3000;3000M", "locate: q 799 0 key 49",
       "\x1b[6;1000000;1000000t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    write_file(dir + "/locate.vxs",
               "init-device 0 1 2 -240\nset 36 0 37 1 38 0 39 1\nlines 400 200 400 200\nlocate w\n");
    PtyUserOptions o = term(dir, run_script(dir + "/locate.vxs"));
    o.pixel_mouse_mode = c.pixel_mouse_mode;
    o.cell_size = c.cell_size;
    o.x_pixels = c.x_pixels;
    o.y_pixels = c.y_pixels;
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

// COMMAND's terminal is the VT240's 80 by 24 whatever the window is, before
// and after it changes; the picture follows the window, here one whose
// size in pixels only its answer to "\e[14t" tells.
TEST(Term, CommandSeesTheVt240ScreenWhateverTheWindow) {
  const std::string dir = vxtest::scratch_dir();
  // tput fails on a terminal type that terminfo does not know.
  PtyUserOptions o = term(dir, shell("echo \"size $(stty size) term $TERM $(tput longname)\"; while [ ! -e resized ]; do sleep 0.05; done; "
                                     "echo \"size $(stty size)\"; read line; echo \"got [$line]\"; exit 7"));
  o.rows = 32;
  o.columns = 100;
  o.x_pixels = 0;
  o.y_pixels = 0;
  o.window_size = "\x1b[4;640;1000t";
  PtyUser user(o);
  ASSERT_TRUE(wait_recorded(user, dir, "size 24 80 term vt220 DEC VT220")) << vxtest::read_file(dir + "/term.regis");
  user.answer_window_size("\x1b[4;960;1600t");
  user.resize(33, 100, 0, 0);
  EXPECT_TRUE(user.wait_for([](const std::string& out) {
    const auto frame = last_frame(out);
    return frame && frame->width == 1600 && frame->height == 960;
  })) << "the picture did not grow to the window";
  write_file(dir + "/resized", "");
  ASSERT_TRUE(wait_recorded(user, dir, "size 24 80\r\n"));
  user.type("hello\r");
  EXPECT_EQ(user.wait_exit(), 7);
  const std::string recorded = vxtest::read_file(dir + "/term.regis");
  EXPECT_EQ(vxtest::count_of(recorded, "size 24 80"), 2u) << recorded;
  EXPECT_NE(recorded.find("got [hello]"), std::string::npos);
}

TEST(Term, CtrlCInterruptsTheCommand) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("trap 'echo interrupted; exit 5' INT; echo ready; while :; do sleep 0.1; done")));
  ASSERT_TRUE(wait_recorded(user, dir, "ready"));
  user.type("\x03");
  EXPECT_EQ(user.wait_exit(), 5);
  EXPECT_NE(vxtest::read_file(dir + "/term.regis").find("interrupted"), std::string::npos);
}

// The terminal's answers decide whether COMMAND runs at all.
TEST(Term, RunsOnlyOnATerminalThatDrawsImages) {
  struct Case {
    const char* what;
    std::string attributes;
    std::string kitty_graphics;
    std::vector<std::string> flags;
    std::vector<std::string> command;
    int status;
    const char* message;  // on the terminal; empty: COMMAND ran
  };
  const char* forcing = "or force one with --protocol sixel|kitty|iterm2";
  const Case cases[] = {
      {"sixel listed", "\x1b[?63;1;4;22c", "", {}, shell("touch ran"), 0, ""},
      {"no sixel, no kitty graphics, not iTerm2", "\x1b[?62;22c", "", {}, shell("touch ran"), 125,
       "do not list 4 (sixel graphics), it did not answer the kitty graphics query, and it does not say it is iTerm2"},
      {"kitty graphics refused", "\x1b[?62;22c", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", {}, shell("touch ran"), 125,
       "did not answer the kitty graphics query"},
      {"no answer", "", "", {}, shell("touch ran"), 125, "did not answer the device attributes request"},
      {"--sixel overrules", "\x1b[?62;22c", "", {"--sixel"}, shell("touch ran"), 0, ""},
      {"--protocol sixel overrules", "", "", {"--protocol", "sixel"}, shell("touch ran"), 0, ""},
      {"an unknown protocol", "\x1b[?62;4c", "", {"--protocol", "regis"}, shell("touch ran"), 2, "usage: vxhost term"},
      {"missing command", "\x1b[?62;4c", "", {}, {"/nonexistent/program"}, 127, "cannot run /nonexistent/program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    PtyUserOptions o = term(dir, c.command, c.flags);
    o.attributes = c.attributes;
    o.kitty_graphics = c.kitty_graphics;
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
      // A terminal refused says how to force a protocol.
      if (c.status == 125) {
        EXPECT_NE(user.output().find(forcing), std::string::npos) << user.output();
      }
      EXPECT_TRUE(vxhost::sixel_strings(user.output()).empty());
    }
  }
}

// The last picture of a session on a terminal of each image protocol, each
// chosen as vxhost term chooses it, decoded and compared with the preview
// of the recorded stream.
TEST(Term, EachImageProtocolShowsThePreview) {
  const std::string no_sixel = "\x1b[?62;22c";
  const std::string kitty_ok = "\x1b_Gi=31;OK\x1b\\";
  struct Case {
    const char* what;
    std::string attributes, kitty_graphics, terminal_name;
    std::vector<std::string> env, flags;
    ImageProtocol protocol;
    bool tmux;
  };
  const Case cases[] = {
      {"kitty graphics, no sixel", no_sixel, kitty_ok, "", {}, {}, ImageProtocol::Kitty, false},
      {"iTerm2 by TERM_PROGRAM", no_sixel, "", "", {"TERM_PROGRAM=iTerm.app"}, {}, ImageProtocol::Iterm2, false},
      {"iTerm2 by its version answer", no_sixel, "", "\x1bP>|iTerm2 3.5.0\x1b\\", {}, {}, ImageProtocol::Iterm2, false},
      {"sixel in tmux", "\x1b[?62;4c", "", "", {"TMUX=/tmp/tmux-0/default,1,0"}, {}, ImageProtocol::Sixel, true},
      {"kitty graphics in tmux", no_sixel, kitty_ok, "", {"TMUX=/tmp/tmux-0/default,1,0"}, {}, ImageProtocol::Kitty,
       true},
      {"sixel before kitty graphics", "\x1b[?62;4c", kitty_ok, "", {}, {}, ImageProtocol::Sixel, false},
      {"kitty forced on a sixel terminal", "\x1b[?62;4c", "", "", {}, {"--protocol", "kitty"}, ImageProtocol::Kitty,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    PtyUserOptions o = term(dir, run_script(std::string(VX_SOURCE_DIR) + "/examples/sample.vxs"), c.flags);
    o.attributes = c.attributes;
    o.kitty_graphics = c.kitty_graphics;
    o.terminal_name = c.terminal_name;
    o.env = c.env;
    PtyUser user(o);
    ASSERT_EQ(user.wait_exit(), 0) << user.output();
    const vxhost::GreyImage expected = vxhost::grey_image(vxhost::render_regis(vxtest::read_file(dir + "/term.regis")).whole_shown);

    const auto unwrapped = vxtest::tmux_unwrap(user.output());
    EXPECT_TRUE(unwrapped.well_formed);
    EXPECT_EQ(unwrapped.wrapped > 0, c.tmux);
    // In tmux no image goes past it unwrapped.
    if (c.tmux) {
      for (const char* intro : {"\x1b_G", "\x1b]1337;", "q\"1;1;"})
        EXPECT_EQ(vxtest::count_of(unwrapped.outside, intro), 0u) << intro;
    }
    const std::string& stream = unwrapped.stream;
    const auto sixels = vxhost::sixel_strings(stream);
    const auto kittys = vxtest::kitty_images(stream);
    const auto iterm2s = vxtest::iterm2_images(stream);
    EXPECT_EQ(!sixels.empty(), c.protocol == ImageProtocol::Sixel);
    EXPECT_EQ(!kittys.empty(), c.protocol == ImageProtocol::Kitty);
    EXPECT_EQ(!iterm2s.empty(), c.protocol == ImageProtocol::Iterm2);
    std::optional<vxhost::GreyImage> last;
    switch (c.protocol) {
      case ImageProtocol::Sixel: {
        ASSERT_FALSE(sixels.empty());
        const auto image = vxhost::decode_sixel(sixels.back());
        ASSERT_TRUE(image.has_value());
        last = vxhost::GreyImage{image->width, image->height,
                                 std::vector<std::uint8_t>(static_cast<std::size_t>(image->width * image->height), 0)};
        vxtest::paint(*last, *image);
        break;
      }
      case ImageProtocol::Kitty:
        ASSERT_FALSE(kittys.empty());
        for (const auto& k : kittys) {
          EXPECT_TRUE(k.ended);
          EXPECT_LE(k.largest_chunk, vxhost::kitty_chunk);
          // Each frame replaces the one before, without a reply or a
          // cursor movement.
          for (const char* key : {"a=T", "i=1", "p=1", "q=2", "C=1"})
            EXPECT_NE(("," + k.keys + ",").find("," + std::string(key) + ","), std::string::npos) << k.keys;
        }
        last = vxtest::kitty_picture(kittys.back());
        break;
      case ImageProtocol::Iterm2:
        ASSERT_FALSE(iterm2s.empty());
        EXPECT_NE(iterm2s.back().arguments.find("width=" + std::to_string(expected.width) + "px;height=" +
                                                std::to_string(expected.height) + "px"),
                  std::string::npos);
        last = vxtest::decode_png(iterm2s.back().file);
        break;
    }
    ASSERT_TRUE(last.has_value());
    ASSERT_EQ(last->width, expected.width);
    ASSERT_EQ(last->height, expected.height);
    if (c.protocol == ImageProtocol::Sixel) {
      // Through the registers' percent: the same side of half.
      int differ = 0;
      for (std::size_t k = 0; k < expected.pixels.size(); ++k)
        differ += (last->pixels[k] > 127) != (expected.pixels[k] > 127) ? 1 : 0;
      EXPECT_EQ(differ, 0);
    } else {
      EXPECT_EQ(last->pixels, expected.pixels);
    }
  }
}

// Inside a real tmux (a server of the test's own, passthrough allowed),
// which sets TMUX itself: every image vxhost writes into the pane is
// wrapped for the passthrough, and the last one, unwrapped, is the preview
// of the recorded stream (at the scale the window gives).  tmux answers the
// device attributes itself, so the protocol is forced.  What vxhost writes
// into the pane is read with tmux's pipe-pane.
TEST(Term, InsideARealTmuxTheImagesAreWrappedForItsPassthrough) {
  if (!vxtest::have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  const std::string dir = vxtest::scratch_dir();
  const std::string socket = "vxtest-" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  write_file(dir + "/pane.sh",
             "cd '" + dir + "'\n"
             "while [ ! -e go ]; do sleep 0.05; done\n" +
                 std::string(VXHOST_PATH) +
                 " term --protocol sixel --record term.regis -- sh -c "
                 "\"printf '\\033PpS(E)P[100,100]V[700,400]T\\\"tmux\\\"\\033\\\\\\\\'\"\n"
                 "echo $? > finished\n");
  ASSERT_EQ(std::system((tmux + "new-session -d -x 100 -y 32 'sh " + dir + "/pane.sh' && " + tmux +
                         "set -g allow-passthrough on && " + tmux + "pipe-pane -o 'cat > " + dir + "/pane.out'")
                            .c_str()),
            0);
  write_file(dir + "/go", "");
  for (int i = 0; i < 200 && !std::filesystem::exists(dir + "/finished"); ++i) ::usleep(50000);
  ::usleep(200000);  // the pipe's last bytes
  std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
  ASSERT_EQ(vxtest::read_file(dir + "/finished"), "0\n");

  const auto unwrapped = vxtest::tmux_unwrap(vxtest::read_file(dir + "/pane.out"));
  EXPECT_TRUE(unwrapped.well_formed);
  EXPECT_GT(unwrapped.wrapped, 0u);
  EXPECT_EQ(vxtest::count_of(unwrapped.outside, "q\"1;1;"), 0u) << "an image went past tmux unwrapped";
  const auto frames = vxhost::sixel_strings(unwrapped.stream);
  ASSERT_FALSE(frames.empty());
  const auto last = vxhost::decode_sixel(frames.back());
  ASSERT_TRUE(last.has_value());
  const vxhost::Screen expected = vxhost::render_regis(vxtest::read_file(dir + "/term.regis")).whole_shown;
  ASSERT_GT(last->width, 0);
  ASSERT_EQ(last->width % expected.width, 0);
  const int k = last->width / expected.width;
  ASSERT_EQ(last->height, expected.height * k);
  int differ = 0;
  for (int y = 0; y < last->height; ++y)
    for (int x = 0; x < last->width; ++x) differ += last->lit(x, y) != expected.at(x / k, y / k) ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

// Frames during a burst send the bands that changed; each, painted onto
// the picture before it, is the whole frame sent once output has settled.
// One short vector costs at most a fifth of a whole frame.
TEST(Term, ChangedBandFramesBuildTheWholeFrame) {
  const std::string dir = vxtest::scratch_dir();
  std::string fan = "\\033P0pS(E)";
  for (int k = 0; k < 24; ++k) fan += "P[400,240]V[" + std::to_string(k * 33) + "," + std::to_string(k % 2 ? 0 : 479) + "]";
  write_file(dir + "/draw.sh", "sleep 0.5; printf '" + fan + "T\"fan\"\\033\\\\'; sleep 1; printf '\\033P0pP[300,200]V[310,212]\\033\\\\'; sleep 1\n");
  PtyUser user(term(dir, {"/bin/sh", dir + "/draw.sh"}));
  ASSERT_EQ(user.wait_exit(), 0) << user.output();

  const auto frames = vxhost::sixel_strings(user.output());
  ASSERT_GE(frames.size(), 4u);
  std::optional<vxhost::Screen> shown;  // the terminal's picture
  std::size_t partial_frames = 0, settled = 0, small_change = 0, whole_after = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto image = vxhost::decode_sixel(frames[f]);
    ASSERT_TRUE(image.has_value());
    const bool whole = std::count(image->pixels.begin(), image->pixels.end(), -1) == 0;
    if (!whole) {
      ASSERT_TRUE(shown.has_value()) << "a frame of changes before any whole frame";
      ++partial_frames;
      vxtest::paint(*shown, *image);
      // The frame after the last of a burst is whole, and shows the same.
      if (f + 1 < frames.size()) {
        const auto next = vxhost::decode_sixel(frames[f + 1]);
        ASSERT_TRUE(next.has_value());
        if (std::count(next->pixels.begin(), next->pixels.end(), -1) == 0) {
          vxhost::Screen after;
          vxtest::paint(after, *next);
          EXPECT_EQ(shown->pixels, after.pixels) << "frame " << f;
          ++settled;
          if (frames[f].size() < 2000) {
            small_change = frames[f].size();
            whole_after = frames[f + 1].size();
          }
        }
      }
    } else {
      shown.emplace();
      vxtest::paint(*shown, *image);
    }
  }
  EXPECT_GE(partial_frames, 2u);
  EXPECT_EQ(settled, 2u) << "a whole frame after each of the two changes";
  ASSERT_GT(small_change, 0u) << "no frame of the one short vector";
  EXPECT_LE(small_change * 5, whole_after);
  // The last frame is whole, and the preview of the stream.
  const auto last = vxhost::decode_sixel(frames.back());
  EXPECT_EQ(std::count(last->pixels.begin(), last->pixels.end(), -1), 0);
  const vxhost::Screen expected = vxhost::render_regis(vxtest::read_file(dir + "/term.regis")).whole_shown;
  EXPECT_EQ(shown->pixels, expected.pixels);
}

// A window change may clear the terminal's picture: the next frame is the
// whole screen, though nothing on it changed.
TEST(Term, WindowChangeRedrawsTheWholeScreen) {
  const std::string dir = vxtest::scratch_dir();
  write_file(dir + "/draw.sh", "sleep 0.5; printf '\\033P0pP[100,100]V[700,400]\\033\\\\'; sleep 1.5\n");
  PtyUser user(term(dir, {"/bin/sh", dir + "/draw.sh"}));
  auto frames = [&] { return vxhost::sixel_strings(user.output()); };
  auto whole = [](std::string_view frame) {
    const auto image = vxhost::decode_sixel(frame);
    return image && std::count(image->pixels.begin(), image->pixels.end(), -1) == 0;
  };
  // The empty screen, the line as a change, the whole screen once settled.
  ASSERT_TRUE(user.wait_for([&](const std::string&) {
    const auto f = frames();
    return f.size() >= 3 && !whole(f[f.size() - 2]) && whole(f.back());
  }, 10000));
  const std::size_t before = frames().size();
  user.resize(30, 100, 1000, 600);
  // The next frame, once all of it has come (a string still arriving
  // decodes as one painted only in part).
  ASSERT_TRUE(user.wait_for([&](const std::string&) {
    const auto f = frames();
    return f.size() > before && f[before].ends_with("\x1b\\");
  }, 10000));
  EXPECT_TRUE(whole(frames()[before]));
  EXPECT_EQ(user.wait_exit(), 0);
}

// The picture is the largest that fits the window: a whole multiple of the
// screen where one fits (up to four times), else the screen made smaller,
// its one-pixel lines kept.  The window comes from the terminal's window
// size, its answer to "\e[14t", or its cells times their size.
TEST(Term, PictureFitsTheWindow) {
  struct Case {
    const char* what;
    int rows, columns, x_pixels, y_pixels;
    std::string window_answer, cell_answer;
    int width, height;
  };
  const Case cases[] = {
      {"a window of twice the screen", 48, 160, 1600, 960, "", "", 1600, 960},
      {"a smaller window, answered in pixels", 24, 80, 0, 0, "\x1b[4;480;640t", "", 640, 384},
      {"cells of 10 by 20, 100 by 32 of them", 32, 100, 0, 0, "", "\x1b[6;20;10t", 800, 480},
      {"cells of a million pixels", 24, 80, 0, 0, "", "\x1b[6;1000000;1000000t", 3200, 1920},
  };
  // A line along row 204 and one down column 404: at four fifths both fall
  // on a row and a column that a pick of one pixel in five would miss.
  const std::string regis = "S(A[0,0][799,479])P[100,204]V[700,204]P[404,50]V[404,400]";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    PtyUserOptions o = term(dir, draw(regis));
    o.rows = c.rows;
    o.columns = c.columns;
    o.x_pixels = c.x_pixels;
    o.y_pixels = c.y_pixels;
    o.window_size = c.window_answer;
    o.cell_size = c.cell_answer;
    PtyUser user(o);
    ASSERT_EQ(user.wait_exit(), 0);
    const auto frame = last_frame(user.output());
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->width, c.width);
    ASSERT_EQ(frame->height, c.height);
    const vxhost::Screen screen = vxhost::render_regis(vxtest::read_file(dir + "/term.regis")).whole_shown;
    ASSERT_FALSE(screen.blank());
    int differ = 0;
    if (c.width % screen.width == 0) {
      const int k = c.width / screen.width;
      for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) differ += frame->lit(x, y) != screen.at(x / k, y / k) ? 1 : 0;
    } else {
      // Lit: the two lines, whole; nothing else.
      const int row = 204 * c.height / 480, column = 404 * c.width / 800;
      for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
          const bool on_line = (y == row && x * 800 >= 100 * c.width && x * 800 < 700 * c.width) ||
                               (x == column && y * 480 >= 50 * c.height && y * 480 < 400 * c.height);
          if (on_line) differ += frame->lit(x, y) ? 0 : 1;
          else if (y != row && x != column) differ += frame->lit(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0);
  }
}

// COMMAND's last act erased the screen: the picture left behind is the one
// before the erase, as the preview of the recorded stream shows it.
TEST(Term, LastDrawingStaysWhenTheCommandErasedIt) {
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("printf '\\033PpS(A[0,0][799,479])P[100,100]V[700,100]V[700,400]\\033\\\\'; sleep 0.2; "
                               "printf '\\033PpS(E)\\033\\\\'")));
  ASSERT_EQ(user.wait_exit(), 0);
  const vxhost::RegisPicture preview = vxhost::render_regis(vxtest::read_file(dir + "/term.regis"));
  ASSERT_TRUE(preview.screen.blank());  // the stream did end erased
  const vxhost::Screen& expected = preview.whole_shown;
  const auto frame = last_frame(user.output());
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->width, expected.width);
  ASSERT_EQ(frame->height, expected.height);
  int differ = 0, lit = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      differ += frame->lit(x, y) != expected.at(x, y) ? 1 : 0;
      lit += frame->lit(x, y) ? 1 : 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(lit, 800);  // both lines
}

// Outside a locate every key reaches COMMAND as typed: cursor keys in both
// modes, a modified one, function keys, controls.
TEST(Term, KeysOutsideALocateReachTheCommandByteForByte) {
  const std::string keys = "\x1b[A\x1bOA\x1b[1;5D\x1b[B\x1bOD\x1b[15~\x1bOPq\x03\r";
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("stty raw -echo; echo ready; head -c " + std::to_string(keys.size()) + " > keys")));
  ASSERT_TRUE(wait_recorded(user, dir, "ready"));
  user.type(keys);
  EXPECT_EQ(user.wait_exit(), 0);
  EXPECT_EQ(vxtest::read_file(dir + "/keys"), keys);
}

TEST(Term, CommandEndedByASignalGives128PlusItsNumber) {
  const struct {
    const char* command;
    int status;
  } cases[] = {{"kill -TERM $$", 128 + SIGTERM}, {"kill -USR1 $$", 128 + SIGUSR1}, {"exit 3", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string dir = vxtest::scratch_dir();
    PtyUser user(term(dir, shell(c.command)));
    EXPECT_EQ(user.wait_exit(), c.status);
  }
}

// The peak memory of a process so far, in kB.
long peak_kb(pid_t pid) {
  std::istringstream status(vxtest::read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Typed bytes that COMMAND does not read wait in the user's terminal once
// a small amount is kept for COMMAND: vxhost stops taking them and stays
// small; when COMMAND reads, every byte arrives, in order.
TEST(Term, TypedInputWaitsWhileTheCommandDoesNotRead) {
  std::string typed(16 << 20, 'x');
  for (std::size_t i = 0; i < typed.size(); ++i) typed[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
  const std::string dir = vxtest::scratch_dir();
  PtyUser user(term(dir, shell("stty raw -echo; echo ready; while [ ! -e go ]; do sleep 0.05; done; head -c " +
                               std::to_string(typed.size()) + " > got")));
  ASSERT_TRUE(wait_recorded(user, dir, "ready"));
  const long before = peak_kb(user.pid());
  ASSERT_GT(before, 0);
  const std::size_t taken = user.offer(typed, 300);
  const long after = peak_kb(user.pid());
  // The bound and the two terminals' own buffers, no more.
  EXPECT_LT(taken, std::size_t{1} << 20);
  EXPECT_LT(after - before, 8 * 1024) << "peak " << before << " kB, then " << after << " kB";
  write_file(dir + "/go", "");
  const std::size_t rest = user.offer(typed.substr(taken), 20000);
  ASSERT_EQ(taken + rest, typed.size());
  EXPECT_EQ(user.wait_exit(), 0);
  const std::string got = vxtest::read_file(dir + "/got");
  EXPECT_EQ(got.size(), typed.size());
  EXPECT_TRUE(got == typed) << "the bytes COMMAND read differ from those typed";
}

// vxhost's own usage names every option of term's.
TEST(Term, OverallUsageNamesTermsOptions) {
  auto output = [](const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  };
  const std::string term_usage = output(std::string(VXHOST_PATH) + " term --help");
  const std::string usage = output(std::string(VXHOST_PATH) + " --help");
  const std::regex option("--[a-z][a-z-]*");
  int options = 0;
  for (auto it = std::sregex_iterator(term_usage.begin(), term_usage.end(), option); it != std::sregex_iterator(); ++it) {
    ++options;
    EXPECT_NE(usage.find(it->str()), std::string::npos) << it->str() << " is missing from:\n" << usage;
  }
  EXPECT_GE(options, 2) << term_usage;
}

}  // namespace
