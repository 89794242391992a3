// A back-end added the way docs/DESIGN.md says: the stand-in (standin/) is
// one line of the table of methods of a driver built for the tests.  The
// host's requests reach it through the display list and the printgraph's
// replay, and every list of methods names it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = vxtest::scratch_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  vxhost::DriverOptions options(const std::string& method_variable) const {
    vxhost::DriverOptions o = vxtest::driver_options();
    o.driver_path = VXREGIS_STANDIN_PATH;
    o.working_dir = dir_;
    if (!method_variable.empty()) o.env_set.push_back("VX_PRINTGRAPH_METHOD=" + method_variable);
    return o;
  }

  // One request of every kind the display list records, in the foreground
  // (brushing and spinning are refused in background mode).
  static void draw_every_kind(Driver& d) {
    const float vt240[4] = {0, 1, 24, -240};  // no pause at a new frame
    d.init_with(vt240);
    // Device units 400 to the user unit, the clip rectangle the unit
    // square: round numbers in the stand-in's log.
    const float scale[] = {36, 0, 37, 400, 38, 0, 39, 400, 32, 0, 33, 400, 34, 0, 35, 400,
                           22, 0, 23, 799, 24, 0, 25, 479};
    ASSERT_EQ(d.set_params(scale), 'D');
    const float lx[3] = {0.1f, 0.5f, 0.9f}, ly[3] = {0.1f, 0.9f, 0.1f};
    ASSERT_EQ(d.lines(lx, ly).reply, 'L');
    const float gx[3] = {0.2f, 0.3f, 0.25f}, gy[3] = {0.2f, 0.2f, 0.3f};
    ASSERT_EQ(d.polygon(gx, gy).reply, 'G');
    const float pars[2] = {8, 3};  // line type 3 from here on
    ASSERT_EQ(d.set_params(pars), 'D');
    const float px[2] = {0.4f, 0.6f}, py[2] = {0.5f, 0.5f};
    ASSERT_EQ(d.points(px, py).reply, 'P');
    const float sx1[1] = {0.1f}, sy1[1] = {0.5f}, sx2[1] = {0.9f}, sy2[1] = {0.5f};
    ASSERT_EQ(d.segments(sx1, sy1, sx2, sy2).reply, 'S');
    ASSERT_EQ(d.text(0.5f, 0.5f, 0.0f, "hi").reply, 'T');
    const float ix[3] = {0.0f, 0.5f, 1.0f}, iy[3] = {0.0f, 0.5f, 1.0f}, iz[4] = {1, 2, 3, 4};
    ASSERT_EQ(d.image(ix, iy, iz, 1, 4, -1), 'i');
    const float data[4] = {1, 2, 3, 4};
    const std::int32_t sel[2] = {1, 1};
    ASSERT_EQ(d.brush(2, 2, data, {"u", "v"}, {"r1", "r2"}, sel).reply, 'b');
    ASSERT_EQ(d.spin(2, 2, data, {"u", "v"}, 'x', sel), 'r');
  }

  std::string log() const { return vxtest::read_file(dir_ + "/standin.log"); }

  std::string dir_;
};

// The log's lines against the expected ones; "seek *" stands for any move
// (where the shared algorithms put a character cell is theirs to say).
void expect_log(const std::string& log, const std::vector<std::string>& expected) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), expected.size()) << log;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (expected[i] == "seek *") {
      EXPECT_EQ(lines[i].rfind("seek ", 0), 0u) << "line " << i + 1 << " of\n" << log;
    } else {
      EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1 << " of\n" << log;
    }
  }
}

// The x of the n-th "seek" line after the line that begins with after.
int seek_x(const std::string& log, const std::string& after, int n) {
  std::size_t at = log.find("\n" + after);
  for (int k = 0; k <= n && at != std::string::npos; ++k) at = log.find("\nseek ", at + 1);
  return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 6);
}

// Every record kind, in the order sent, each as its request and then as the
// primitives the shared algorithms made of it: the page with its recorded
// block, the parameter changes applied (the line type in force changes),
// lines and segments clipped and mapped, points and text as characters,
// the image as runs of levels, brushing and spinning in the replay's mode.
TEST_F(StandIn, ReceivesEveryKindOfRequestThroughTheReplay) {
  Driver d(options(""));
  draw_every_kind(d);
  ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 standin '' '' '' ''"), 's');
  d.close_requests();
  EXPECT_EQ(d.wait_exit(), 0);
  const std::string got = log();
  expect_log(got, {
                      "page 130 line type 1",
                      "parameters 36=0 37=400 38=0 39=400 32=0 33=400 34=0 35=400 22=0 23=799 24=0 25=479 "
                      "line type 1",
                      "lines 0.1,0.1 0.5,0.9 0.9,0.1",
                      "seek 40,40",
                      "line 200,360",
                      "line 360,40",
                      "polygon 0.2,0.2 0.3,0.2 0.25,0.3",
                      "parameters 8=3 line type 3",
                      "points 0.4,0.5 0.6,0.5 char 79",
                      "seek *",
                      "character O 0",
                      "seek *",
                      "character O 0",
                      "segments 0.1,0.5-0.9,0.5",
                      "seek 40,200",
                      "line 360,200",
                      "text \"hi\" at 0.5,0.5 adj 0",
                      "seek *",
                      "character h 0",
                      "seek *",
                      "character i 0",
                      "image 3x3 1 2 3 4 range 1..4",
                      "run row 0 cells 0..0 level 1",
                      "run row 0 cells 1..1 level 3",
                      "run row 1 cells 0..0 level 5",
                      "run row 1 cells 1..1 level 7",
                      "brush 2x2 mode 2",
                      "spin 2x2 axis x mode 2",
                      "wrap up",
                  });
  // The two points 0.2 user units apart, the characters of the text one
  // after the other from left to right.
  EXPECT_EQ(seek_x(got, "points", 1) - seek_x(got, "points", 0), 80) << got;
  EXPECT_GT(seek_x(got, "text", 1), seek_x(got, "text", 0)) << got;
}

Outcome program_run(const std::string& dir, const std::string& command) {
  const std::string err = dir + "/stderr.txt", out = dir + "/stdout.txt";
  const int raw = std::system(("cd '" + dir + "' && " + command + " </dev/null >" + out + " 2>" + err).c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, vxtest::read_file(out), vxtest::read_file(err)};
}

// The driver lists the stand-in among its methods, the environment's
// message suggests it, and five characters of it in the environment choose
// it; vxhost play offers it and prints with it, and refuses it with a driver
// that does not have it.
TEST_F(StandIn, EveryListOfMethodsNamesIt) {
  const Outcome listed = program_run(dir_, std::string(VXREGIS_STANDIN_PATH) + " --methods");
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, "postscript\nlaserjet\npdf\nsvg\nstandin\n");

  {
    Driver d(options("bogus"));
    d.init();
    ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 '' '' '' '' ''"), 's');
    EXPECT_EQ(vxtest::count_of(vxtest::messages_of(d),
                               "Environment variable VX_PRINTGRAPH_METHOD is set to \"bogus\".  It should be set to "
                               "\"postscript\", \"laserjet\", \"pdf\", \"svg\", \"sun_rasterfile\" or \"standin\".\n"),
              1u);
  }
  {
    Driver d(options("stand-in, please"));
    draw_every_kind(d);
    ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 '' '' '' '' ''"), 's');
    d.close_requests();
    EXPECT_EQ(d.wait_exit(), 0);
    EXPECT_NE(log().find("\nbrush 2x2 mode 2\n"), std::string::npos) << log();
    std::filesystem::remove(dir_ + "/standin.log");
  }

  const std::string play = std::string(VXHOST_PATH) + " play";
  const std::string standin = std::string(" --driver ") + VXREGIS_STANDIN_PATH;
  const Outcome usage = program_run(dir_, play + standin);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--printgraph METHOD  printgraph every frame (postscript, laserjet, pdf, svg or standin): before"),
            std::string::npos)
      << usage.err;

  std::ofstream(dir_ + "/one.dgf") << "lines 2\n 0 0\n 1 1\n";
  const Outcome played = program_run(dir_, play + standin + " --printgraph standin --terminal t.regis one.dgf");
  EXPECT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(played.err, "");
  EXPECT_EQ(log().rfind("page ", 0), 0u) << log();
  EXPECT_NE(log().find("\nlines 0,0 1,1\n"), std::string::npos) << log();

  const Outcome refused =
      program_run(dir_, play + " --driver " + VXREGIS_PATH + " --printgraph standin --terminal t.regis one.dgf");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vxhost: the driver cannot printgraph \"standin\": it offers postscript, laserjet, pdf or svg\n");
}

}  // namespace
