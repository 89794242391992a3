// The table of methods is the one list: its rule holds at compile time, the
// driver lists it, and every document that names the methods names exactly
// the ones it can print, the default first.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "server/backends.h"
#include "support/driver_fixture.h"

namespace {

using vx::Backend;
using vx::methods_well_formed;

vx::Device& some_device() { return vx::postscript_device(); }

// Tables that break the rule, and tables that keep it.
constexpr Backend kSharedThree[] = {{"laserjet", some_device}, {"lasagne", some_device}};
constexpr Backend kSharedFive[] = {{"postscript", some_device}, {"posts", nullptr}};
constexpr Backend kSameName[] = {{"postscript", some_device}, {"postscript", nullptr}};
constexpr Backend kEmptyName[] = {{"postscript", some_device}, {"", nullptr}};
constexpr Backend kDifferInThird[] = {{"X10_screendump", some_device}, {"X11_screendump", nullptr}};
constexpr Backend kShortNames[] = {{"ab", some_device}, {"abc", nullptr}, {"b", nullptr}};

TEST(Methods, TheRuleIsCheckedAtCompileTime) {
  static_assert(methods_well_formed(vx::kBackends));
  static_assert(!methods_well_formed(kSharedThree));
  static_assert(!methods_well_formed(kSharedFive));
  static_assert(!methods_well_formed(kSameName));
  static_assert(!methods_well_formed(kEmptyName));
  static_assert(!methods_well_formed(std::span<const Backend>{}));
  static_assert(methods_well_formed(kDifferInThird));
  static_assert(methods_well_formed(kShortNames));
  // A table extended by a line keeps the driver's lines first.
  constexpr auto extended = vx::backends_with({{"standin", some_device}});
  static_assert(extended.size() == std::size(vx::kBackends) + 1);
  static_assert(std::string_view(extended.front().name) == "postscript");
  static_assert(std::string_view(extended.back().name) == "standin");
  static_assert(!methods_well_formed(vx::backends_with({{"lasers", some_device}})));
}

// The methods that can be printed, in the table's order.
std::vector<std::string> printable() {
  std::vector<std::string> names;
  for (const Backend& b : vx::kBackends) {
    if (b.device != nullptr) names.emplace_back(b.name);
  }
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += n + "\n";
  return s;
}

// The matches of group 1 of pattern in text, in order.
std::vector<std::string> all_of(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

// The part of text from the first match of begin to the first match of end
// after it (the rest when there is none).
std::string section(const std::string& text, const std::string& begin, const std::string& end) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(begin))) return "";
  const std::string rest = m.suffix();
  return std::regex_search(rest, m, std::regex(end)) ? std::string(m.prefix()) : rest;
}

std::string source(const std::string& path) { return vxtest::read_file(std::string(VX_SOURCE_DIR) + "/" + path); }

TEST(Methods, TheDriverListsThePrintableOnesDefaultFirst) {
  std::string out;
  std::FILE* p = ::popen((std::string(VXREGIS_PATH) + " --methods </dev/null").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, got);
  const int status = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(out, joined(printable()));
  // The default is the first line, and it can be printed.
  EXPECT_NE(vx::kBackends[0].device, nullptr);
  EXPECT_STREQ(vx::kBackends[0].name, "postscript");
}

TEST(Methods, TheDocumentsNameExactlyThePrintableOnes) {
  const std::vector<std::string> methods = printable();
  // The completion of vxhost play --printgraph.
  const std::string completion = source("scripts/vxhost-completion.bash");
  const std::vector<std::string> completed =
      all_of(section(completion, R"(--printgraph\))", R"(;;)"), R"re(compgen -W "([^"]*)")re");
  ASSERT_EQ(completed.size(), 1u) << completion;
  EXPECT_EQ(all_of(completed[0], R"((\S+))"), methods);

  // vxregis(1): the values of VX_PRINTGRAPH_METHOD, the default first.
  const std::string vxregis = section(source("docs/man/vxregis.1.in"), R"(\n\.B VX_PRINTGRAPH_METHOD\n)", R"(\n\.TP)");
  EXPECT_EQ(all_of(vxregis, R"((?:^|\n)\.BR? ([a-z_0-9]+))"), methods) << vxregis;
  EXPECT_NE(vxregis.find(".B " + methods.front() + "\n(the default)"), std::string::npos) << vxregis;
  // ... and its --methods.
  EXPECT_NE(source("docs/man/vxregis.1.in").find(".B \\-\\-methods"), std::string::npos);

  // vxhost(1): play's printgraph choices.
  const std::string vxhost = section(source("docs/man/vxhost.1.in"), R"(\n\.B play\n)", R"(\n\.TP)");
  EXPECT_EQ(all_of(vxhost, R"(\n\.B \\-\\-printgraph ([a-z_0-9]+))"), methods) << vxhost;

  // The host guide's option string and the README's environment.
  const std::string guide = section(source("docs/host-protocol.md"), R"(\n\| 9 method \|)", R"(\|)");
  EXPECT_EQ(all_of(guide, R"(`([a-z_0-9]+)`)"), methods) << guide;
  const std::string readme = section(source("README.md"), R"(`VX_PRINTGRAPH_METHOD` \()", R"(\))");
  EXPECT_EQ(all_of(readme, R"(`([a-z_0-9]+)`)"), methods) << readme;
}

}  // namespace
