// The LaserJet page: geometry, bitmap, dot addressing, the job and its file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "laserjet/device.h"
#include "lj_fixture.h"
#include "records/entries.h"

namespace {

using vxtest::LaserJetPage;
using vxtest::read_file;

const std::string kHeader = "\033E\033&l2A\033&l0o0E\0339";

class LaserJetJob : public LaserJetPage {
 protected:
  // Mark one dot through the drawing routines (a zero-length line).
  void dot(int x, int y) {
    vx::hplj_zseekz(static_cast<float>(x), dev_y(y));
    vx::hplj_zlinez(static_cast<float>(x), dev_y(y));
  }
};

// The printable area of each size the printer knows, in both orientations,
// after the margins; any other code prints on letter.
TEST(PageGeometry, KnownSizesAndLetterForTheRest) {
  struct Case {
    int code;
    bool landscape;
    vx::PageGeometry want;
  };
  for (const Case& c : {Case{2, false, {60, 2397, 3237, 0}}, Case{2, true, {50, 3180, 2447, 3}},
                        Case{3, false, {60, 2397, 4137, 0}}, Case{3, true, {50, 4080, 2447, 3}},
                        Case{26, false, {60, 2335, 3446, 0}}, Case{26, true, {50, 3389, 2385, 3}},
                        Case{81, false, {60, 2397, 3237, 0}}, Case{4, true, {50, 3180, 2447, 3}}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << (c.landscape ? " landscape" : " portrait"));
    const vx::PageGeometry g = vx::page_geometry(c.code, c.landscape);
    EXPECT_EQ(g.top, c.want.top);
    EXPECT_EQ(g.width, c.want.width);
    EXPECT_EQ(g.height, c.want.height);
    EXPECT_EQ(g.offset, c.want.offset);
  }
}

TEST(LaserJetGeometry, ResolutionIsBroughtToASupportedValue) {
  const int cases[][2] = {{1000, 300}, {300, 300}, {299, 150}, {200, 150}, {150, 150}, {100, 100},
                          {99, 75},    {75, 75},   {1, 75},    {-1, 75}};
  for (const auto& c : cases) EXPECT_EQ(vx::supported_rasters(c[0]), c[1]) << c[0];
}

TEST_F(LaserJetJob, PageAndBitmapSizes) {
  struct Case {
    int rasters;
    bool landscape;
    int page_width, page_height, rows, bytes_per_row;
  };
  const Case cases[] = {
      {75, false, 599, 794, 794, 75},
      {300, false, 2397, 3177, 3177, 299},
      {300, true, 3177, 2397, 3177, 299},
      {75, true, 794, 599, 794, 75},
  };
  for (const Case& c : cases) {
    start(c.rasters, c.landscape);
    EXPECT_EQ(vx::lj.page_width, c.page_width) << c.rasters << c.landscape;
    EXPECT_EQ(vx::lj.page_height, c.page_height) << c.rasters << c.landscape;
    EXPECT_EQ(vx::lj.rows, c.rows) << c.rasters << c.landscape;
    EXPECT_EQ(vx::lj.bytes_per_row, c.bytes_per_row) << c.rasters << c.landscape;
    EXPECT_EQ(vx::lj.bitmap.size(), static_cast<std::size_t>((c.rows + 1) * c.bytes_per_row));
    EXPECT_EQ(vx::lj.geom.offset, c.landscape ? 3 : 0);
    vx::lj_drop_page();
  }
}

TEST_F(LaserJetJob, FitKeepsTheFigureProportionsWithoutEnlarging) {
  // The default terminal surface, 799 by 439 units of 0.01 inch, not maximized.
  vx::g_printer->maximize = 0;
  vx::g_printer->rasters = 75;
  vx::g_printer->landscape = 0;
  auto b = block(75, false);
  b[vx::bg_dev_xmax - 1] = 799;
  b[vx::bg_dev_ymax - 1] = 439;
  ASSERT_EQ(vx::hplj_init(b), 1);
  EXPECT_EQ(vx::lj.plot_width, 599);
  EXPECT_EQ(vx::lj.plot_height, 329);
  EXPECT_FLOAT_EQ(vx::lj.char_height, 11.25f);
  // The centre of the surface is the centre of the usable page.
  const vx::Dot centre = vx::lj_to_dots(399.5, 219.5);
  EXPECT_EQ(centre.x, 300);
  EXPECT_EQ(centre.y, 794 - 397);
  // The lower left corner is at the left edge, below the centred figure.
  const vx::Dot corner = vx::lj_to_dots(0, 0);
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 794 - 232);
}

TEST_F(LaserJetJob, UnsetSettingsGetTheirDefaults) {
  ::unsetenv("VX_PRINT_ORIENTATION");
  ::unsetenv("VX_LASERJET_DPI");
  ::unsetenv("VX_PRINTGRAPH_ONEFILE");
  const auto b = block(75, true);
  ASSERT_EQ(vx::hplj_init(b), 1);
  EXPECT_EQ(vx::g_printer->landscape, 1);
  EXPECT_EQ(vx::g_printer->rasters, 75);
  EXPECT_EQ(vx::g_printer->onefile, 0);
  EXPECT_EQ(vx::g_printer->papersize, 2);
  EXPECT_EQ(vx::g_printer->font, 4);
  EXPECT_TRUE(vx::lj.landscape);
  vx::g_printer->rasters = 200;
  ASSERT_EQ(vx::hplj_init(b), 1);
  EXPECT_EQ(vx::lj.rasters, 150);
}

TEST_F(LaserJetJob, DotAddressingInBothOrientations) {
  start(75, false);
  vx::lj_set_dot(9, 2);
  EXPECT_EQ(vx::lj.bitmap[2 * 75 + 1], 0x40);
  vx::lj_set_dot(-1, 0);
  vx::lj_set_dot(600, 0);  // past the 75 bytes of a row
  vx::lj_set_dot(0, 795);  // past the last row
  EXPECT_TRUE(vx::lj_dot(9, 2));
  vx::lj_clear_dot(9, 2);
  for (std::uint8_t byte : vx::lj.bitmap) ASSERT_EQ(byte, 0);

  start(75, true);
  vx::lj_set_dot(3, 10);  // row rows - X, byte Y / 8
  EXPECT_EQ(vx::lj.bitmap[(794 - 3) * 75 + 1], 0x20);
  vx::lj_set_dot(0, 600);  // Y past the bytes of a row
  vx::lj_set_dot(795, 0);  // row -1
  std::size_t set = 0;
  for (std::uint8_t byte : vx::lj.bitmap) set += byte != 0;
  EXPECT_EQ(set, 1u);
}

TEST_F(LaserJetJob, SingleDotIsOneRunAtTheTopMargin) {
  start(75, false);
  dot(0, 0);
  vxhost::PclPage page = finish();
  const std::string expected = kHeader + "\033*t75R" + "\033*p0x60Y\033*r1A\033*b1W\x80\033*rB" + "\033E";
  EXPECT_EQ(read_file(path()), expected);
  EXPECT_EQ(page.pages, 1);
  EXPECT_TRUE(page.at(page.left, 60));
  EXPECT_TRUE(page.at(page.left + 3, 63));  // a 75 dpi dot is 4 by 4 at 300 dpi
  EXPECT_FALSE(page.at(page.left + 4, 60));
}

TEST_F(LaserJetJob, RunsSplitAtThirtyOneBlankBytes) {
  start(75, false);
  dot(0, 5);
  dot(8 * 32, 5);  // byte 32: 31 blank bytes between
  dot(7, 6);
  dot(8 * 31 + 7, 6);  // byte 31: 30 blank bytes between
  finish();
  const std::string file = read_file(path());
  // Row 5 (Y = 5 * 4 + 60): two runs; row 6: one run of 32 bytes.
  EXPECT_NE(file.find("\033*p0x80Y\033*r1A\033*b1W\x80\033*rB"), std::string::npos);
  EXPECT_NE(file.find("\033*p1024x80Y\033*r1A\033*b1W\x80\033*rB"), std::string::npos);
  const std::string long_run = "\033*p0x84Y\033*r1A\033*b32W\x01" + std::string(30, '\0') + "\x01\033*rB";
  EXPECT_NE(file.find(long_run), std::string::npos);
}

TEST_F(LaserJetJob, DecodedDotsMatchTheBitmapInBothOrientations) {
  for (bool landscape : {false, true}) {
    start(300, landscape);
    // The last dots the bitmap holds across its rows (8 * 299 of them).
    const int xs[] = {0, 17, 1000, 2391};
    const int ys[] = {0, 33, 1500, 2391};
    for (int x : xs)
      for (int y : ys) dot(x, y);
    const vxhost::PclPage page = finish();
    ASSERT_EQ(page.landscape, landscape);
    const int ox = page.left + (landscape ? 3 : 0);
    const int oy = landscape ? 50 : 60;
    for (int x : xs)
      for (int y : ys) {
        EXPECT_TRUE(page.at(x + ox, y + oy)) << landscape << " " << x << "," << y;
        EXPECT_FALSE(page.at(x + ox + 1, y + oy + 1)) << landscape << " " << x << "," << y;
      }
    std::filesystem::remove(path());
  }
}

TEST_F(LaserJetJob, NoResetLeavesOutTheInitialReset) {
  ::setenv("VX_LASERJET_NORESET", "yes", 1);
  start(75, false);
  finish();
  ::unsetenv("VX_LASERJET_NORESET");
  EXPECT_EQ(read_file(path()), "\033&l2A\033&l0o0E\0339\033E");
}

TEST_F(LaserJetJob, EmptyReplayWritesHeaderAndResetOnly) {
  start(75, true);
  const vxhost::PclPage page = finish();
  EXPECT_EQ(read_file(path()), "\033E\033&l2A\033&l1o0E\0339\033E");
  EXPECT_EQ(page.pages, 0);
  for (std::uint8_t v : page.ink) ASSERT_EQ(v, 0);
  // Later drawing requests of the replay are ignored, and a second wrap-up writes nothing.
  dot(1, 1);
  vx::hplj_zwrapz();
  EXPECT_EQ(read_file(path()), "\033E\033&l2A\033&l1o0E\0339\033E");
}

TEST_F(LaserJetJob, InitAgainDropsThePageDrawnSoFar) {
  start(75, false);
  dot(5, 5);
  start(75, false);
  const vxhost::PclPage page = finish();
  // The drawn flag survives until a wrap-up: an empty raster section.
  EXPECT_EQ(read_file(path()), kHeader + kHeader + "\033*t75R\033E");
  EXPECT_EQ(page.pages, 0);
}

// The same after the jobs already in the file: the dropped job's header is
// cut off, so the file holds the old jobs and the new one only.
TEST_F(LaserJetJob, InitAgainAfterOldJobsCutsOffTheDroppedJob) {
  start(75, false);
  dot(1, 1);
  finish();
  const std::string old = read_file(path());
  start(75, false);
  dot(5, 5);
  start(75, false);
  finish();
  EXPECT_EQ(read_file(path()), old + kHeader + "\033*t75R\033E");
}

class InDirectory : public LaserJetJob {
 protected:
  void SetUp() override {
    LaserJetJob::SetUp();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    vx::g_printer->file.clear();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    LaserJetJob::TearDown();
  }
  std::filesystem::path old_;
};

TEST_F(InDirectory, OneFileModeAppendsAJobPerFrame) {
  vx::g_printer->onefile = 1;
  for (int frame = 0; frame < 2; ++frame) {
    start(75, false);
    dot(frame, 0);
    vx::hplj_zwrapz();
  }
  vx::lj.out.close();
  const std::string file = read_file(dir_ + "/LaserJet.out");
  const std::string page0 = "\033*t75R\033*p0x60Y\033*r1A\033*b1W\x80\033*rB\033E";
  const std::string page1 = "\033*t75R\033*p0x60Y\033*r1A\033*b1W\x40\033*rB\033E";
  EXPECT_EQ(file, kHeader + page0 + kHeader + page1);
  EXPECT_EQ(decode(file).pages, 2);
}

TEST_F(InDirectory, GeneratedNamesCountUpAndNeverFollowALink) {
  const std::string templ = "vxlj" + std::to_string(::getpid()) + ".##.lj";
  vx::g_printer->tempfile = templ;
  const std::string first = "vxlj" + std::to_string(::getpid()) + ".01.lj";
  const std::string second = "vxlj" + std::to_string(::getpid()) + ".02.lj";
  start(75, false);
  EXPECT_EQ(vx::lj.file_name, first);
  vx::hplj_zwrapz();
  start(75, false);
  EXPECT_EQ(vx::lj.file_name, second);
  vx::hplj_zwrapz();
  EXPECT_EQ(read_file(first), kHeader + "\033E");

  // A name taken by a dangling link is passed over; nothing is made through it.
  std::filesystem::remove(first);
  std::filesystem::create_symlink(dir_ + "/target", first);
  start(75, false);
  EXPECT_EQ(vx::lj.file_name, "vxlj" + std::to_string(::getpid()) + ".03.lj");
  vx::hplj_zwrapz();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/target"));
}

// A link at the one-file name is the user's own (a spool file, say): the
// jobs go where it points.
TEST_F(InDirectory, TheOneFileNameFollowsTheUsersLink) {
  vx::g_printer->onefile = 1;
  std::filesystem::create_symlink(dir_ + "/spool", "LaserJet.out");
  start(75, false);
  EXPECT_EQ(vx::lj.file_name, "LaserJet.out");
  vx::hplj_zwrapz();
  vx::lj.out.close();
  EXPECT_EQ(read_file(dir_ + "/spool"), kHeader + "\033E");
}

TEST_F(LaserJetJob, UnopenableFileStopsTheReplay) {
  const std::string name = dir_ + "/no/such/dir.lj";
  vx::g_printer->file = name;
  testing::internal::CaptureStderr();
  const auto b = block(75, false);
  EXPECT_EQ(vx::hplj_init(b), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot open file '" + name + "' in current directory. Will try to open a file in /tmp.\n" +
                "Cannot open file '/tmp/" + name + "'.\n");
  EXPECT_TRUE(vx::lj.bitmap.empty());
}

TEST_F(LaserJetJob, PrintCommandGetsTheQuotedFileName) {
  const std::string name = dir_ + "/it's a; touch pwned #.lj";
  const std::string copy = dir_ + "/copy.lj";
  vx::g_printer->file = name;
  vx::g_printer->print = 1;
  const std::string command = "sh -c 'cp \"$1\" \"$0\"' " + copy;
  vx::g_printer->laserjet_command = command;
  start(75, false);
  dot(2, 2);
  testing::internal::CaptureStderr();
  vx::hplj_zwrapz();
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("Finished laserjet file, executing command \"" + command +
                          " '" + dir_ + "/it'\\''s a; touch pwned #.lj' &\"."),
            std::string::npos)
      << messages;
  // The command runs in the background: wait for its copy.
  for (int i = 0; i < 500 && read_file(copy) != read_file(name); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(read_file(copy), read_file(name));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(LaserJetJob, WithoutPrintingTheFileIsReported) {
  start(75, false);
  testing::internal::CaptureStderr();
  vx::hplj_zwrapz();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Generated output file \"" + path() + "\".\n");
}

// A reset closes the job's file and the page, and the next job starts as the
// first did.
TEST_F(LaserJetJob, ResetDropsTheJobAndItsPage) {
  start(75, false);
  ASSERT_TRUE(vx::lj.job_open);
  ASSERT_FALSE(vx::lj.bitmap.empty());
  ASSERT_TRUE(vx::lj.out.is_open());
  vx::lj.sequence = 7;
  vx::laserjet_device().reset();
  EXPECT_FALSE(vx::lj.job_open);
  EXPECT_TRUE(vx::lj.bitmap.empty());
  EXPECT_FALSE(vx::lj.out.is_open());
  EXPECT_EQ(vx::lj.sequence, 0);
  EXPECT_TRUE(vx::lj.file_name.empty());
  start(75, false);
  EXPECT_TRUE(vx::lj.job_open);
}

TEST_F(LaserJetJob, ParameterChangesAndUnsupportedDisplays) {
  start(75, false);
  const float pairs[] = {8.9f, 2.0f, 15.0f, 1.0f, 15.0f, 46.0f, 0.0f, 5.0f};
  vx::laserjet_device().change_parameters(pairs, 8);
  EXPECT_EQ(vx::bgrp(vx::bg_line_type), 2.0f);
  EXPECT_EQ(vx::bgrp(vx::bg_plot_char), 46.0f);
  testing::internal::CaptureStderr();
  vx::BrushEntry brush;
  vx::SpinEntry spin;
  vx::laserjet_device().brush(brush, 2);
  vx::laserjet_device().spin(spin, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot draw brushing display on the LaserJet.\n"
            "cannot draw spinning display on the LaserJet yet\n");
}

}  // namespace
