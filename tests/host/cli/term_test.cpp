// vxhost term through a pseudo-terminal: the test is the user's terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/screen/preview_regis.h"
#include "host/formats/image_protocol.h"
#include "host/formats/sixel.h"
#include "support/driver_fixture.h"
#include "support/image_frames.h"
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
  EXPECT_NE(preview.whole.lit, preview.screen.lit);
  EXPECT_EQ(preview.whole.lit, expected.lit);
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
          EXPECT_EQ(shown->lit, after.lit) << "frame " << f;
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
  EXPECT_EQ(shown->lit, expected.lit);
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
  ASSERT_TRUE(user.wait_for([&](const std::string&) { return frames().size() > before; }, 10000));
  EXPECT_TRUE(whole(frames()[before]));
  EXPECT_EQ(user.wait_exit(), 0);
}

}  // namespace
