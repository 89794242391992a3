// A printgraph of a real plot through the driver process, with our own
// prolog, rendered by Ghostscript.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "postscript/render.h"
#include "support/driver_fixture.h"

namespace {

// Drives a separate driver process through a whole printgraph and checks the result as pixels. The
// test sends the prolog and printer settings first, packing reals as raw four-byte values, then
// draws, asks for the PostScript file and renders it. Expected positions are computed from the
// block the driver returned at the start and the /Region box in the document, so the page is
// compared with the terminal's own coordinates.
std::string reals_body(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) s.append(reinterpret_cast<const char*>(&f), 4);
  return s;
}

TEST(PsProcess, PrintgraphOfAPlotRendersWhereTheTerminalDrewIt) {
  // Skipping comes first, before a scratch directory is made or a driver started, so there is
  // nothing to clean up.
  if (!vxtest::have_ghostscript()) GTEST_SKIP() << "gs is not installed";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions options = vxtest::driver_options();
  options.working_dir = dir;
  vxhost::Driver d(options);
  const vxhost::Block block = d.init_with(std::vector<float>{});  // "M": the page is recorded
  // Block entries are numbered from 1, so b(22) reads element 21.
  const auto b = [&block](int i) { return block[static_cast<std::size_t>(i - 1)]; };

  ASSERT_EQ(d.ps_list('p', vxtest::prolog_lines()), 'z');
  ASSERT_EQ(d.ps_param('r', reals_body({0, 0, 612, 792})), 'z');
  std::string fonts;
  // The body is two four-byte integers, 1 and 10, followed by the name. Helvetica has nine
  // letters; the tenth byte is its terminating zero.
  const std::int32_t one = 1, len = 10;
  fonts.append(reinterpret_cast<const char*>(&one), 4);
  fonts.append(reinterpret_cast<const char*>(&len), 4);
  fonts.append("Helvetica", 10);
  ASSERT_EQ(d.ps_param('f', fonts), 'z');
  ASSERT_EQ(d.ps_string_param('t', "A (real) plot"), 'z');

  // A frame, a polyline inside the plot region, a line across all of it,
  // points and a label.
  const std::vector<float> px = {0.1f, 0.5f, 0.9f}, py = {0.2f, 0.8f, 0.3f};
  EXPECT_EQ(d.lines(px, py).reply, 'L');
  // Runs past both sides of the plot region, so the part outside has to be clipped away.
  const std::vector<float> ax = {-0.5f, 1.5f}, ay = {0.5f, 0.5f};
  EXPECT_EQ(d.lines(ax, ay).reply, 'L');
  EXPECT_EQ(d.points(std::vector<float>{0.3f, 0.7f}, std::vector<float>{0.4f, 0.4f}).reply, 'P');
  EXPECT_EQ(d.text(0.5f, 0.1f, 0.5f, "label").reply, 'T');

  const std::string file = dir + "/plot.ps";
  ASSERT_EQ(d.printgraph("0 0 0 -1 0 0 0 0 postscript '' " + file + " '' ''"), 's');
  EXPECT_EQ(d.sync(), 'W');
  const std::string doc = vxtest::read_file(file);
  ASSERT_TRUE(doc.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: (A \\(real\\) plot)\n")) << doc;
  EXPECT_NE(doc.find("\n%%Page: 1 1\n"), std::string::npos);
  EXPECT_NE(doc.find("(label) "), std::string::npos);

  const vxtest::GreyPage page = vxtest::render_page(file, dir);
  EXPECT_EQ(page.status, 0) << page.log;
  EXPECT_EQ(page.log.find("Error"), std::string::npos) << page.log;
  ASSERT_EQ(page.width, 612);

  // The figure box from the document, and device points mapped into it.
  float r0 = 0, r1 = 0, r2 = 0, r3 = 0;
  const std::size_t at = doc.find("/Region [");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(doc.c_str() + at, "/Region [%f %f %f %f]", &r0, &r1, &r2, &r3), 4);
  // Linear map from the device ranges b(22) to b(23) and b(24) to b(25) onto the region: xd =
  // b(22) gives r0 and xd = b(23) gives r2.
  const auto page_of_device = [&](double xd, double yd) {
    return std::pair<double, double>{
        r0 + (xd - b(22)) / (b(23) - b(22)) * (r2 - r0),
        r1 + (yd - b(24)) / (b(25) - b(24)) * (r3 - r1)};
  };
  // User values become device values by offset and scale first, then take the same map.
  const auto page_of_user = [&](double x, double y) {
    return page_of_device(b(36) + b(37) * x, b(38) + b(39) * y);
  };
  for (std::size_t i = 0; i < px.size(); ++i) {
    const auto p = page_of_user(px[i], py[i]);
    EXPECT_LT(page.darkest_near(p.first, p.second, 2), 100) << i;
  }
  // At x = 0.05 only the long horizontal line passes, since the polyline starts at 0.1, so a dark
  // pixel here must belong to it.
  const auto mid = page_of_user(0.05, 0.5);
  EXPECT_LT(page.darkest_near(mid.first, mid.second, 1), 100);
  // Nothing beyond the clip rectangle (the plot region on the terminal).
  const auto lo = page_of_device(b(32), b(34)), hi = page_of_device(b(33), b(35));
  int stray = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      // Picture rows run downwards and page coordinates upwards, so y is flipped; 0.5 moves to the
      // pixel's centre. In a page 792 high, row 0 lies at 791.5.
      const double ptx = x + 0.5, pty = page.height - 1 - y + 0.5;
      // Two points of slack on each side allow for line width and rounding at the clip edge.
      const bool inside = ptx >= lo.first - 2 && ptx <= hi.first + 2 && pty >= lo.second - 2 &&
                          pty <= hi.second + 2;
      if (!inside && page.at(x, y) < 200) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);
  // The line was sent from -0.5, so x = -0.3 lies on it but outside the clip, where the paper must
  // stay pure white.
  const auto beyond = page_of_user(-0.3, 0.5);
  EXPECT_EQ(page.darkest_near(beyond.first, beyond.second, 2), 255);
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
