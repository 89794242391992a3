/*
 * Helpers that start the real driver, bring it to a known state and talk to it as a host would. A
 * test builds its options with driver_options(), initialises with init_for_printgraph() and then
 * sends requests such as brush_square(). messages_of() closes off the terminal output by provoking
 * one last message that it can recognise. The other functions look at files, directories and text
 * the run left behind.
 */
#include "support/driver_fixture.h"

#include <gtest/gtest.h>

#include "host/cli/postscript_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vxtest {

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  // Subdirectories are listed by name but not entered, and "." and ".." do not appear.
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  // The search goes on after the whole needle, so matches do not overlap: "aa" is found twice in
  // "aaaa". An empty needle would never move the position on, so needle must have at least one
  // byte.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

std::string messages_of(vxhost::Driver& d) {
  // A method name of its own each time: an earlier call's end is no end of
  // this call's messages.
  static int calls = 0;
  const std::string method = "end-of-messages-" + std::to_string(++calls);
  EXPECT_EQ(d.printgraph("-1 -1 0 75 -1 0 0 0 " + method + " '' '' '' ''"), 's');
  EXPECT_TRUE(d.wait_terminal("Cannot use printgraph method \"" + method + "\".\n"));
  return d.terminal_output();
}

vxhost::DriverOptions driver_options() {
  vxhost::DriverOptions o;
  o.driver_path = VXREGIS_PATH;
  o.terminal = vxhost::TerminalKind::Pipe;
  o.env_unset = {"BATCH",
                 "VX_PRINTGRAPH_METHOD",
                 "VX_PRINT_ORIENTATION",
                 "VX_LASERJET_DPI",
                 "VX_PRINTGRAPH_ONEFILE",
                 "VX_POSTSCRIPT_PRINT_COMMAND",
                 "VX_LASERJET_PRINT_COMMAND",
                 "VX_LASERJET_NORESET"};
  return o;
}

// The answer comes from how this file itself was compiled, so it holds for the driver when both
// are built with the same flags.
bool built_with_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string scratch_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base != nullptr ? base : "/tmp") + "/vxtest.XXXXXX";
  // mkdtemp overwrites the six X's in place, so templ holds the real name afterwards.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return templ;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string, just as an empty file does.
  s << in.rdbuf();
  return s.str();
}

bool init_for_printgraph(vxhost::Driver& d, std::string& error) {
  const float no_pause[4] = {0, 1, 24, -470};
  d.init_with(no_pause);
  return vxhost::send_postscript_settings(d, vxhost::PostScriptSettings{}, error);
}

char brush_square(vxhost::Driver& d, std::int32_t k) {
  const auto n = static_cast<std::size_t>(k);
  d.send_byte('b');
  d.send_int(k);
  d.send_int(k);
  d.send_reals(std::vector<float>(n * n, 0.5f));
  d.send_int(0);  // bp1
  d.send_int(0);  // bp2
  const std::vector<std::int32_t> empty_labels(n, 0);
  d.send_int(0);  // column labels: none of them has a byte
  d.send_ints(empty_labels);
  d.send_int(0);  // row labels
  d.send_ints(empty_labels);
  d.send_ints(std::vector<std::int32_t>(n, 1));  // every row selected
  const char reply = d.read_byte(60000);
  // A 'b' reply carries a count and that many integers; they are read and dropped so that the next
  // read starts at the next reply.
  if (reply == 'b') {
    const std::int32_t count = d.read_int();
    for (std::int32_t i = 0; i < count; ++i) d.read_int();
  }
  return reply;
}

}  // namespace vxtest
