// The display list through the real driver: what a redraw repaints and what
// a printgraph replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/formats/pcl_reader.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;

// An unknown request byte: its diagnostic marks a point in the terminal
// output, so everything before it has been collected.
const std::string kMark = "Pipe error.\nBad operation to device driver: F.\n";

void settle(Driver& d) {
  d.clear_terminal();
  d.send_byte('F');
  ASSERT_TRUE(d.wait_terminal(kMark));
  d.clear_terminal();
}

// The terminal bytes written while serving the requests in f.
template <class F>
std::string terminal_bytes(Driver& d, F f) {
  settle(d);
  f();
  d.send_byte('F');
  EXPECT_TRUE(d.wait_terminal(kMark));
  const std::string out = d.terminal_output();
  return out.substr(0, out.find(kMark));
}

// Device parameters: no pause at a new frame, the rest as by default.
const float kNoPause[1] = {0.0f};

bool same_block(const vxhost::Block& a, const vxhost::Block& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Lines, text, points and parameter changes in the middle of the page.  The
// page ends with the line type it started with, so the terminal is in the
// same state at the start of a redraw as at the start of the page.
void draw_page(Driver& d) {
  const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.2f, 0.8f, 0.3f};
  EXPECT_EQ(d.lines(x, y).reply, 'L');
  EXPECT_EQ(d.text(0.2f, 0.6f, 0.5f, "Redrawn").reply, 'T');
  EXPECT_EQ(d.points(x, y).reply, 'P');
  const float changes[6] = {8.0f, 2.0f, 15.0f, 3.0f, 18.0f, 2.0f};
  EXPECT_EQ(d.set_params(changes), 'D');
  const float x2[2] = {0.05f, 0.95f}, y2[2] = {0.95f, 0.05f};
  EXPECT_EQ(d.lines(x2, y2).reply, 'L');
  // Leaves the clip rectangle: reported when first drawn, never in a redraw.
  const float x3[2] = {0.5f, 2.0f}, y3[2] = {0.5f, 0.5f};
  EXPECT_EQ(d.lines(x3, y3).reply, 'L');
  EXPECT_EQ(d.points(x2, y2).reply, 'P');
  EXPECT_EQ(d.text(0.7f, 0.1f, 0.0f, "end").reply, 'T');
  const float back[2] = {8.0f, 1.0f};
  EXPECT_EQ(d.set_params(back), 'D');
  EXPECT_EQ(d.segments(x2, y2, y2, x2).reply, 'S');
}

TEST(RedrawProcess, RepaintsExactlyTheCurrentPageAndKeepsTheBlock) {
  Driver d(vxtest::driver_options());
  d.init_with(kNoPause);
  // A first page that the new page discards.
  const float x[2] = {0.3f, 0.4f}, y[2] = {0.9f, 0.1f};
  d.lines(x, y);
  const std::string frame = terminal_bytes(d, [&] { EXPECT_EQ(d.eject(), 'E'); });
  ASSERT_FALSE(frame.empty());

  const std::string page = terminal_bytes(d, [&] { draw_page(d); });
  // The line leaving the clip rectangle was reported when first drawn; the
  // redraw is silent after the recorded parameters and repeats only the ReGIS.
  const std::regex report("[A-Z][a-z ]+ out of bounds X=[^\n]*\n");
  const std::string regis = std::regex_replace(page, report, "");
  ASSERT_NE(regis, page);
  const vxhost::Block before = d.init();
  const std::string redraw = terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });
  EXPECT_EQ(redraw, frame + regis + "\x1b\\");
  EXPECT_TRUE(same_block(d.init(), before));

  // A second redraw paints the same again.
  EXPECT_EQ(terminal_bytes(d, [&] { d.redraw(); }), redraw);
}

TEST(RedrawProcess, RedrawStartsFromTheParametersOfThePageStart) {
  Driver d(vxtest::driver_options());
  d.init_with(kNoPause);
  const float x[2] = {0.1f, 0.9f}, y[2] = {0.5f, 0.5f};
  const std::string first = terminal_bytes(d, [&] { d.lines(x, y); });
  const float dashed[2] = {8.0f, 3.0f};
  d.set_params(dashed);
  const std::string second = terminal_bytes(d, [&] { d.lines(y, x); });
  ASSERT_NE(second.find("W(P3)"), std::string::npos);

  ASSERT_NE(first.find("W(P1)"), std::string::npos);  // the first line type sent

  // The terminal is left dashed; the redraw switches back for the first line
  // and to dashes again for the second.
  const std::string redraw = terminal_bytes(d, [&] { d.redraw(); });
  const std::string tail = first + second + "\x1b\\";
  ASSERT_GE(redraw.size(), tail.size());
  EXPECT_EQ(redraw.substr(redraw.size() - tail.size()), tail);
}

TEST(RedrawProcess, FailedRecordingLeavesTheListAsItWas) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = vxtest::driver_options();
  o.address_space_limit = 256L << 20;  // drawn as well: brushing needs the foreground
  Driver d(o);
  d.init_with(kNoPause);
  const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.2f, 0.8f, 0.2f};
  ASSERT_EQ(d.lines(x, y).reply, 'L');
  ASSERT_EQ(d.text(0.5f, 0.5f, 0.0f, "page").reply, 'T');
  // The first redraw also sets the terminal's line type; compare with the second.
  terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });
  const std::string before = terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });

  // The request's own buffers fit in the limit; its record does not.
  EXPECT_EQ(vxtest::brush_square(d, 5000), 'A');  // 100 MB, then 200 MB
  ASSERT_TRUE(d.wait_terminal("Out of memory. Restart TALVEX.\n"));

  const std::string after = terminal_bytes(d, [&] { EXPECT_EQ(d.redraw(), 'd'); });
  // Allocations after the failure are traced; the drawing itself is the same.
  std::string drawn;
  for (std::size_t pos = 0; pos < after.size();) {
    const std::size_t end = after.find('\n', pos);
    const std::string line = after.substr(pos, end == std::string::npos ? end : end + 1 - pos);
    if (line.rfind("my_calloc : (", 0) != 0) drawn += line;
    pos = end == std::string::npos ? after.size() : end + 1;
  }
  EXPECT_EQ(drawn, before);
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.redraw(), 'd');
  EXPECT_EQ(d.sync(), 'W');
}

TEST(RedrawProcess, PageOfTenMillionPointsFitsInFewHundredMegabytes) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  vxhost::DriverOptions o = vxtest::driver_options();
  o.env_set.push_back("BATCH=1");
  // 80 MB of request buffers and 80 MB recorded: room only for 8 bytes a point.
  o.address_space_limit = 320L << 20;
  Driver d(o);
  d.init_with(kNoPause);
  const std::vector<float> x(10'000'000, 0.25f);
  EXPECT_EQ(d.lines(x, x).reply, 'L');
  EXPECT_EQ(d.eject(), 'E');
  EXPECT_EQ(d.points(x, x).reply, 'P');
  EXPECT_EQ(d.terminal_output().find("Out of memory"), std::string::npos);
}



std::string real_bytes(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
  return out;
}

// The one file a printgraph left in dir ("" when there is none).
std::string only_file(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path());
  EXPECT_LE(names.size(), 1u);
  return names.empty() ? "" : vxtest::read_file(names.front());
}

vxhost::DriverOptions printgraph_options(const std::string& dir) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  return o;
}

TEST(PrintgraphReplay, PostScriptOfThePageLeavesTheBlockAsItWas) {
  const std::string dir = vxtest::scratch_dir();
  Driver d(printgraph_options(dir));
  d.init_with(kNoPause);
  draw_page(d);
  ASSERT_EQ(d.ps_param('r', real_bytes({18.0f, 18.0f, 594.0f, 774.0f})), 'z');
  const vxhost::Block before = d.init();
  EXPECT_EQ(d.printgraph(""), 's');
  EXPECT_TRUE(same_block(d.init(), before));
  const std::string doc = only_file(dir);
  EXPECT_EQ(doc.rfind("%!PS", 0), 0u);
  EXPECT_NE(doc.find("Redrawn"), std::string::npos);
  EXPECT_NE(doc.find("end"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(PrintgraphReplay, LaserJetPageLeavesTheBlockAsItWas) {
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = printgraph_options(dir);
  o.env_set.push_back("VX_PRINTGRAPH_METHOD=laserjet");
  o.env_set.push_back("VX_LASERJET_PRINT_COMMAND=true");
  Driver d(o);
  d.init_with(kNoPause);
  draw_page(d);
  const vxhost::Block before = d.init();
  EXPECT_EQ(d.printgraph(""), 's');
  EXPECT_TRUE(same_block(d.init(), before));
  vxhost::PclPage page;
  std::string error;
  ASSERT_TRUE(vxhost::decode_pcl(only_file(dir), page, error)) << error;
  EXPECT_EQ(page.pages, 1);
  EXPECT_NE(std::count(page.ink.begin(), page.ink.end(), 1), 0);
  std::filesystem::remove_all(dir);
}

TEST(PrintgraphReplay, RefusedPageWritesNothingAndLeavesTheBlock) {
  const std::string dir = vxtest::scratch_dir();
  Driver d(printgraph_options(dir));
  d.init_with(kNoPause);
  draw_page(d);
  ASSERT_EQ(d.ps_param('r', real_bytes({300.0f, 100.0f, 200.0f, 500.0f})), 'z');
  const vxhost::Block before = d.init();
  EXPECT_EQ(d.printgraph(""), 's');
  EXPECT_TRUE(d.wait_terminal("Illegal imageable region: 300 100 200 500\n"));
  EXPECT_TRUE(same_block(d.init(), before));
  EXPECT_EQ(only_file(dir), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
