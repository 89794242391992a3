// Unusual but legal requests still give documents that Ghostscript renders
// cleanly, with every mark where the plot put it.  Each row drives the real
// driver as a host does, makes a document and names user points that must
// come out dark (and some that must stay white).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/client/client.h"
#include "host/cli/demo.h"
#include "host/cli/postscript_settings.h"
#include "postscript/render.h"
#include "support/driver_fixture.h"

namespace {

using Point = std::pair<float, float>;

std::string ints(std::initializer_list<std::int32_t> v) {
  std::string s;
  for (std::int32_t i : v) s.append(reinterpret_cast<const char*>(&i), 4);
  return s;
}

// One printgraph run: the driver, its block, and what the row expects.
struct Printgraph {
  vxhost::Driver& d;
  vxhost::Block block;
  std::string dir;
  std::string file;    // the document to render
  int page = 1;        // the page of it to look at
  std::vector<Point> dark, white;

  // Landscape, onefile, print, rasters, maximize, then the file.
  char printgraph(const std::string& first_words) {
    return d.printgraph(first_words + " 0 0 0 postscript '' '" + file + "' '' ''");
  }
};

// Image colours for the rows that draw images: ten greys, the last black.
vxhost::ColourTable greys(int n) {
  vxhost::ColourTable t{n, 1, {}};
  for (int i = 0; i < n; ++i) t.values.push_back(0.9f - 0.9f * static_cast<float>(i) / static_cast<float>(n - 1));
  return t;
}

// Three columns by two rows: the lower left and upper right cells at the top
// of the range, the others missing.  Swapped sizes or a flipped image show.
void corner_image(Printgraph& r) {
  const float x[] = {0.2f, 0.4f, 0.6f, 0.8f}, y[] = {0.2f, 0.5f, 0.8f};
  const float z[] = {10, -1, -1, -1, -1, 10};
  ASSERT_EQ(r.d.image(x, y, z, 0, 10, -1), 'i');
  r.dark = {{0.3f, 0.35f}, {0.7f, 0.65f}};
  r.white = {{0.3f, 0.65f}, {0.7f, 0.35f}, {0.5f, 0.35f}};
  ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
}

// A zigzag polyline and two segments: marks at the corners and the middles.
void zigzag(Printgraph& r) {
  const float x[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}, y[] = {0.2f, 0.8f, 0.2f, 0.8f, 0.2f};
  ASSERT_EQ(r.d.lines(x, y).reply, 'L');
  const float x1[] = {0.1f, 0.1f}, y1[] = {0.5f, 0.9f}, x2[] = {0.9f, 0.9f}, y2[] = {0.5f, 0.9f};
  ASSERT_EQ(r.d.segments(x1, y1, x2, y2).reply, 'S');
  r.dark = {{0.1f, 0.2f}, {0.3f, 0.8f}, {0.7f, 0.8f}, {0.2f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.9f}};
  r.white = {{0.5f, 0.7f}};
}

// The zigzag under a host path limit.
template <int limit>
void zigzag_with_path_limit(Printgraph& r) {
  ASSERT_EQ(r.d.ps_param('v', ints({limit})), 'z');
  zigzag(r);
  ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
}

struct Row {
  const char* name;
  std::function<void(vxhost::PostScriptSettings&, const std::string& dir)> settings;
  std::function<void(Printgraph&)> draw;
};

const Row kRows[] = {
    {"the ordinary demo plot",
     [](vxhost::PostScriptSettings& s, const std::string&) { s = vxhost::demo_settings(); },
     [](Printgraph& r) {
       vxhost::draw_demo_plot(r.d, r.block);
       r.dark = {{0.0f, 0.5f}, {0.5f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.75f, 0.07f}};
       ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
     }},
    {"an image with a prolog of an older version",
     [](vxhost::PostScriptSettings& s, const std::string& dir) {
       // Our prolog without its version setting, with the one procedure
       // the compatibility block needs from an older prolog.
       std::ifstream in(s.prolog_path);
       std::ostringstream old;
       for (std::string line; std::getline(in, line);) {
         if (!line.starts_with("/PVer")) old << line << "\n";
       }
       old << "/concatprocs {/p2 exch cvlit def /p1 exch cvlit def\n"
              " p1 length p2 length add array dup 0 p1 putinterval dup p1 length p2 putinterval cvx} bd\n";
       s.prolog_path = dir + "/old-prolog.ps";
       std::ofstream(s.prolog_path) << old.str();
       s.image_colours = greys(10);
     },
     corner_image},
    {"an image with our prolog", [](vxhost::PostScriptSettings& s, const std::string&) { s.image_colours = greys(10); },
     corner_image},
    {"images without cells or without area",
     [](vxhost::PostScriptSettings& s, const std::string&) { s.image_colours = greys(10); },
     [](Printgraph& r) {
       const float one[] = {0.5f}, two[] = {0.2f, 0.4f}, same[] = {0.3f, 0.3f}, z[] = {10};
       ASSERT_EQ(r.d.image({}, {}, {}, 0, 10, -1), 'i');
       ASSERT_EQ(r.d.image(one, two, {}, 0, 10, -1), 'i');
       ASSERT_EQ(r.d.image(two, one, {}, 0, 10, -1), 'i');
       ASSERT_EQ(r.d.image(same, two, z, 0, 10, -1), 'i');
       const float x[] = {0.1f, 0.9f}, y[] = {0.5f, 0.5f};
       ASSERT_EQ(r.d.lines(x, y).reply, 'L');
       r.dark = {{0.2f, 0.5f}, {0.8f, 0.5f}};
       r.white = {{0.3f, 0.3f}};
       ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
     }},
    {"a path limit of 0", nullptr, zigzag_with_path_limit<0>},
    {"a path limit below 0", nullptr, zigzag_with_path_limit<-3>},
    {"a path limit of 1", nullptr, zigzag_with_path_limit<1>},
    {"a resolution of 0 in the option string and in the settings", nullptr,
     [](Printgraph& r) {
       ASSERT_EQ(r.d.ps_param('R', ints({0})), 'z');
       zigzag(r);
       ASSERT_EQ(r.printgraph("0 0 0 0 0"), 's');
     }},
    {"a title and a text longer than a line", nullptr,
     [](Printgraph& r) {
       ASSERT_EQ(r.d.ps_string_param('t', std::string(300, '(')), 'z');
       ASSERT_EQ(r.d.text(0.1f, 0.5f, 0.0f, std::string(400, 'W')).reply, 'T');
       r.dark = {{0.12f, 0.5f}, {0.6f, 0.5f}, {0.85f, 0.5f}};
       ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
     }},
    {"an image row longer than a line", [](vxhost::PostScriptSettings& s, const std::string&) { s.image_colours = greys(20); },
     [](Printgraph& r) {
       std::vector<float> x, z;
       for (int i = 0; i <= 300; ++i) x.push_back(0.1f + 0.8f * static_cast<float>(i) / 300.0f);
       for (int i = 0; i < 300; ++i) z.push_back(i % 100 == 50 ? -1.0f : 10.0f);
       const float y[] = {0.4f, 0.6f};
       ASSERT_EQ(r.d.image(x, y, z, 0, 10, -1), 'i');
       r.dark = {{0.12f, 0.5f}, {0.5f, 0.45f}, {0.88f, 0.55f}};
       ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
     }},
    {"a page appended at another resolution and orientation", nullptr,
     [](Printgraph& r) {
       zigzag(r);
       ASSERT_EQ(r.printgraph("0 0 0 100 0"), 's');
       ASSERT_EQ(r.d.ps_param('l', "a" + ints({1})), 'z');
       ASSERT_EQ(r.printgraph("1 0 0 300 0"), 's');
       r.page = 2;
     }},
    {"colours of more components than a line holds",
     [](vxhost::PostScriptSettings& s, const std::string&) {
       s.graphics_colours = {2, 60, std::vector<float>(120, 0.0f)};
       s.image_colours = {2, 60, std::vector<float>(120, 0.0f)};
     },
     [](Printgraph& r) {
       zigzag(r);
       ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
     }},
    {"colour tables with a zero dimension are refused", nullptr,
     [](Printgraph& r) {
       EXPECT_EQ(r.d.ps_param('c', "g" + ints({0x7fffffff, 0})), 'A');
       EXPECT_EQ(r.d.ps_param('c', "b" + ints({0, 0x7fffffff})), 'A');
       EXPECT_EQ(r.d.ps_param('c', "i" + ints({0x7fffffff, 0})), 'A');
       zigzag(r);
       ASSERT_EQ(r.printgraph("0 0 0 -1 0"), 's');
     }},
};

// Where a page puts the device point (xd, yd): from the figure box and the
// orientation that the page is drawn with (its own page setup, else the
// document's setup).
struct PageMap {
  float r[4] = {0, 0, 0, 0};
  bool landscape = false;
  vxhost::Block b{};

  bool read(const std::string& doc, int page) {
    const std::size_t at = doc.find("\n%%Page: " + std::to_string(page) + " ");
    if (at == std::string::npos) return false;
    const std::size_t begin = doc.find("\nA\n", at);
    const std::size_t region = doc.rfind("/Region [", begin);
    const std::size_t orientation = doc.rfind("/Landscape ", begin);
    if (begin == std::string::npos || region == std::string::npos || orientation == std::string::npos) {
      return false;
    }
    landscape = doc.compare(orientation, 16, "/Landscape true ") == 0;
    return std::sscanf(doc.c_str() + region, "/Region [%f %f %f %f]", &r[0], &r[1], &r[2], &r[3]) == 4;
  }
  std::pair<double, double> of_user(float x, float y) const {
    const auto at = [this](int i) { return static_cast<double>(b[static_cast<std::size_t>(i - 1)]); };
    const double fx = (at(36) + at(37) * x - at(22)) / (at(23) - at(22));
    const double fy = (at(38) + at(39) * y - at(24)) / (at(25) - at(24));
    if (landscape) return {r[2] - fy * (r[2] - r[0]), r[1] + fx * (r[3] - r[1])};
    return {r[0] + fx * (r[2] - r[0]), r[1] + fy * (r[3] - r[1])};
  }
};

// One row; a failed assertion ends this row only.
void check_row(const Row& row) {
  {
    const std::string dir = vxtest::scratch_dir();
    vxhost::DriverOptions options = vxtest::driver_options();
    options.working_dir = dir;
    vxhost::Driver d(options);
    const float no_pause[4] = {0, 1, 24, -470};
    Printgraph run{d, d.init_with(no_pause), dir, dir + "/plot.ps", 1, {}, {}};
    vxhost::PostScriptSettings settings;
    if (row.settings) row.settings(settings, dir);
    std::string error;
    ASSERT_TRUE(vxhost::send_postscript_settings(d, settings, error)) << error;
    row.draw(run);
    ASSERT_EQ(d.sync(), 'W');

    const std::string doc = vxtest::read_file(run.file);
    std::istringstream lines(doc);
    int line_number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++line_number;
      EXPECT_LE(line.size(), 255u) << "line " << line_number;
    }
    const vxtest::GreyPage page = vxtest::render_page(run.file, dir, run.page);
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.log, "");
    ASSERT_EQ(page.width, 612);
    PageMap map;
    map.b = run.block;
    ASSERT_TRUE(map.read(doc, run.page));
    for (const auto& [x, y] : run.dark) {
      const auto p = map.of_user(x, y);
      EXPECT_LT(page.darkest_near(p.first, p.second, 2), 128) << "dark at " << x << "," << y;
    }
    for (const auto& [x, y] : run.white) {
      const auto p = map.of_user(x, y);
      EXPECT_EQ(page.darkest_near(p.first, p.second, 2), 255) << "white at " << x << "," << y;
    }
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
}

TEST(PsUnusualRequests, EveryDocumentRendersCleanlyWithItsMarks) {
  if (!vxtest::have_ghostscript()) GTEST_SKIP() << "gs is not installed";
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    check_row(row);
  }
}

}  // namespace
