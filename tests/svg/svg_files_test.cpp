// The SVG method's files through the real driver: one file a page, the
// pages of one-file and append mode numbered beside the first and never
// written over, generated names, and text from the host (titles, strings,
// font names) that reaches the file only as well-formed, escaped XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "support/driver_fixture.h"
#include "support/page_compare.h"

namespace {

namespace fs = std::filesystem;
using vxhost::Driver;

const float kX[2] = {0.1f, 0.9f};
const float kY[2] = {0.2f, 0.8f};

std::string int_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string options(int onefile, const std::string& file, const std::string& templ = "") {
  return "-1 " + std::to_string(onefile) + " 0 -1 -1 0 0 0 svg '' '" + file + "' '" + templ + "' ''";
}

std::unique_ptr<Driver> start_in(const std::string& dir) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  auto d = std::make_unique<Driver>(o);
  std::string error;
  EXPECT_TRUE(vxtest::init_for_printgraph(*d, error)) << error;
  return d;
}

bool is_page(const std::string& text) { return text.rfind("<?xml", 0) == 0 && text.ends_with("</svg>\n"); }

TEST(SvgFiles, PagesAreNamedAsTheModeSays) {
  struct Case {
    const char* what;
    int onefile;
    bool append;
    std::string file;
    std::vector<std::string> before;  // files there first, holding "old"
    std::vector<std::string> pages;   // the files the printgraphs make, in order
  };
  const Case cases[] = {
      {"a named file is written afresh", 0, false, "p.svg", {"p.svg"}, {"p.svg", "p.svg"}},
      {"one-file pages go after the file there", 1, false, "p.svg", {"p.svg"}, {"p-2.svg", "p-3.svg"}},
      {"and fill no gap before it", 1, false, "p.svg", {"p-2.svg"}, {"p.svg", "p-3.svg", "p-4.svg"}},
      {"appended pages of a name without the ending", 0, true, "plot", {}, {"plot", "plot-2", "plot-3"}},
      {"the ending in capitals", 1, false, "P.SVG", {}, {"P.SVG", "P-2.SVG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    for (const std::string& name : c.before) std::ofstream(dir + "/" + name) << "old";
    auto d = start_in(dir);
    if (c.append) {
      ASSERT_EQ(d->ps_param('l', std::string("a") + int_bytes(1)), 'z');
    }
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    for (std::size_t i = 0; i < c.pages.size(); ++i) ASSERT_EQ(d->printgraph(options(c.onefile, c.file)), 's');
    const std::string said = vxtest::messages_of(*d);
    std::set<std::string> want(c.before.begin(), c.before.end());
    std::string generated;
    for (const std::string& page : c.pages) {
      want.insert(page);
      generated += "Generated SVG file \"" + page + "\".\n";
      EXPECT_TRUE(is_page(vxtest::read_file(dir + "/" + page))) << page;
    }
    // Every page reported as made, in order.
    std::string reported;
    const std::regex made(R"(Generated SVG file "[^"]*"\.\n)");
    for (auto it = std::sregex_iterator(said.begin(), said.end(), made); it != std::sregex_iterator(); ++it) {
      reported += it->str();
    }
    EXPECT_EQ(reported, generated);
    EXPECT_EQ(vxtest::entries(dir), want);
    for (const std::string& name : c.before) {
      if (std::find(c.pages.begin(), c.pages.end(), name) == c.pages.end()) {
        EXPECT_EQ(vxtest::read_file(dir + "/" + name), "old") << name;
      }
    }
    fs::remove_all(dir);
  }
}

// The print command runs on a finished page when the print word says so,
// and by default for a named file unless pages collect (one-file mode).
TEST(SvgFiles, PagesArePrintedAsThePrintWordSays) {
  const struct {
    int print, onefile;
    bool printed;
  } cases[] = {{1, 0, true}, {0, 0, false}, {-1, 0, true}, {-1, 1, false}, {1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "print " << c.print << " onefile " << c.onefile);
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir);
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    const std::string words = "-1 " + std::to_string(c.onefile) + " " + std::to_string(c.print) +
                              " -1 -1 0 0 0 svg true p.svg '' ''";
    ASSERT_EQ(d->printgraph(words), 's');
    const std::string said = vxtest::messages_of(*d);
    const std::string printed = "Finished SVG file, executing command \"true 'p.svg' &\".\n";
    EXPECT_EQ(vxtest::count_of(said, printed), c.printed ? 1u : 0u) << said;
    EXPECT_EQ(vxtest::count_of(said, "Generated SVG file \"p.svg\".\n"), c.printed ? 0u : 1u) << said;
    fs::remove_all(dir);
  }
}

// Names the driver makes up: a unique svg.out.XXXXXXX, or the host's
// template with its PostScript ending made an SVG one.
TEST(SvgFiles, GeneratedNamesFollowTheTemplate) {
  const std::string dir = vxtest::scratch_dir();
  auto d = start_in(dir);
  ASSERT_EQ(d->lines(kX, kY).reply, 'L');
  ASSERT_EQ(d->printgraph(options(0, "")), 's');
  ASSERT_EQ(d->ps_string_param('o', "plot-##.ps"), 'z');
  ASSERT_EQ(d->printgraph(options(0, "")), 's');
  ASSERT_EQ(d->printgraph(options(0, "")), 's');
  const std::string said = vxtest::messages_of(*d);
  const std::set<std::string> names = vxtest::entries(dir);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names.count("plot-01.svg") && names.count("plot-02.svg"));
  const std::string unique = *names.begin() == "plot-01.svg" ? *names.rbegin() : *names.begin();
  EXPECT_TRUE(std::regex_match(unique, std::regex(R"(svg\.out\.[A-Za-z0-9]{7})"))) << unique;
  for (const std::string& name : names) {
    EXPECT_NE(said.find("Generated SVG file \"" + name + "\".\n"), std::string::npos) << said;
  }
  fs::remove_all(dir);
}

// Hostile text: markup, quotes, control bytes, DEL and bytes past ASCII in
// the title, a string and the font names.  The file parses, holds only
// ASCII without control characters, shows Latin-1 as characters and lets
// no markup through.
TEST(SvgFiles, TextFromTheHostIsEscaped) {
  if (!vxtest::have_tool("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string dir = vxtest::scratch_dir();
  auto d = start_in(dir);
  const std::string evil = "a<b>&\"c'\x01\x1b\x7f\x85\xe9]]>";
  ASSERT_EQ(d->ps_string_param('t', evil), 'z');
  const std::string font = "Evil\"/><script>x</script><g a=\"-Bold";
  ASSERT_EQ(d->ps_param('f', int_bytes(1) + int_bytes(static_cast<std::int32_t>(font.size() + 1)) + font +
                                 std::string(1, '\0')),
            'z');
  ASSERT_EQ(d->text(0.5f, 0.5f, 0.5f, evil).reply, 'T');
  const float star[2] = {15, 0xe9};  // points marked with "é"
  ASSERT_EQ(d->set_params(star), 'D');
  ASSERT_EQ(d->points(kX, kY).reply, 'P');
  ASSERT_EQ(d->printgraph(options(0, "t.svg")), 's');
  EXPECT_EQ(d->sync(), 'W');
  const std::string svg = vxtest::read_file(dir + "/t.svg");
  const std::string check = "python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' '" + dir +
                            "/t.svg' >/dev/null 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << svg;
  for (const char c : svg) {
    const auto u = static_cast<unsigned char>(c);
    ASSERT_TRUE(u == '\n' || (u >= 0x20 && u < 0x7f)) << "byte " << static_cast<int>(u);
  }
  EXPECT_EQ(vxtest::count_of(svg, "<title>a&lt;b&gt;&amp;&quot;c&apos;&#xE9;]]&gt;</title>"), 1u) << svg;
  EXPECT_EQ(vxtest::count_of(svg, ">a&lt;b&gt;&amp;&quot;c&apos;&#xE9;]]&gt;</text>"), 1u) << svg;
  EXPECT_EQ(vxtest::count_of(svg, ">&#xE9;</text>"), 2u) << svg;
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("<g a="), std::string::npos);
  // The family is what is left of the name before its first "-"; "Bold"
  // after it makes the weight.
  EXPECT_NE(svg.find("font-family=\"'Evilscriptxscriptg a', Arial, sans-serif\" font-size=\"58.3333\" "
                     "font-weight=\"bold\""),
            std::string::npos)
      << svg;
  fs::remove_all(dir);
}

}  // namespace
