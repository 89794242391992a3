// Hostile names through the real driver: output and deferred file names,
// name templates and print commands with blanks, quotes, ';', '$(...)',
// back quotes, newlines and '../', and links planted at generated names.
// Nothing may run that the user did not ask for, nothing but the named file
// may be written, and no existing file may be clobbered through a generated
// name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/cli/postscript_settings.h"
#include "support/driver_fixture.h"

namespace {

using vxtest::entries;

namespace fs = std::filesystem;
using vxhost::Driver;

// Initialised as a host does before it may ask for PostScript.
void start(Driver& d) {
  std::string error;
  ASSERT_TRUE(vxtest::init_for_printgraph(d, error)) << error;
}

// The name as one word of an option string, in the quote it does not contain.
std::string word(const std::string& name) {
  const char q = name.find('\'') == std::string::npos ? '\'' : '"';
  return q + name + q;
}

const std::vector<std::string> kHostile = {
    "two words.out",        "it's.out",         "say \"hi\".out",      "x;touch INJECTED;.out",
    "$(touch INJECTED).out", "`touch INJECTED`.out", "new\nline.out",    "a'b;touch INJECTED;'c.out",
    "-rf.out",              "star*.out",        "amp&touch INJECTED.out",
};

class Methods : public ::testing::TestWithParam<const char*> {};

// The print command the user gave ("touch DONE;true") runs, with the file name
// as one argument; no part of the name runs.  Only the named file and the
// command's own marker appear.
TEST_P(Methods, OutputNamesAreNeverRunAndNothingElseIsWritten) {
  const std::string method = GetParam();
  for (const std::string& name : kHostile) {
    SCOPED_TRACE(name);
    const std::string dir = vxtest::scratch_dir();
    vxhost::DriverOptions o = vxtest::driver_options();
    o.working_dir = dir;
    Driver d(o);
    start(d);
    const float x[2] = {0.1f, 0.9f};
    ASSERT_EQ(d.lines(x, x).reply, 'L');
    const std::string opts =
        "-1 -1 1 75 -1 0 0 0 " + method + " 'touch DONE;true' " + word(name) + " '' ''";
    ASSERT_EQ(d.printgraph(opts), 's');
    EXPECT_EQ(d.sync(), 'W');
    EXPECT_EQ(entries(dir), (std::set<std::string>{name, "DONE"}));
    EXPECT_FALSE(vxtest::read_file(dir + "/" + name).empty());
    fs::remove_all(dir);
  }
}

// A sequence template with shell text in it: the generated name carries the
// text literally and the command sees it as one argument.
TEST_P(Methods, TemplatesAreNeverRun) {
  const std::string method = GetParam();
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  Driver d(o);
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  const std::string opts = "-1 -1 1 75 -1 0 0 0 " + method +
                           " 'touch DONE;true' '' 'p $(touch INJECTED);`touch INJECTED`XXXXXX' ''";
  ASSERT_EQ(d.printgraph(opts), 's');
  EXPECT_EQ(d.sync(), 'W');
  const auto names = entries(dir);
  EXPECT_EQ(names.count("INJECTED"), 0u);
  EXPECT_EQ(names.count("DONE"), 1u);
  EXPECT_EQ(names.size(), 2u);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Printgraph, Methods, ::testing::Values("postscript", "laserjet"));

// '../' in a name the user gave is the user's path: the file is written
// there, and nowhere else.
TEST(HostileNames, ParentPathIsTheNamedFileOnly) {
  const std::string root = vxtest::scratch_dir();
  fs::create_directory(root + "/work");
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = root + "/work";
  Driver d(o);
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.printgraph("-1 -1 0 -1 -1 0 0 0 postscript '' ../up.ps '' ''"), 's');
  ASSERT_EQ(d.defer(2, "../up.dgf"), 'C');
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.wrap(), 'X');
  EXPECT_EQ(entries(root), (std::set<std::string>{"work", "up.ps", "up.dgf"}));
  EXPECT_TRUE(entries(root + "/work").empty());
  fs::remove_all(root);
}

// Deferred file names are used as they are: no shell, one file.
TEST(HostileNames, DeferredFileNamesAreLiteral) {
  for (const std::string& name : kHostile) {
    SCOPED_TRACE(name);
    const std::string dir = vxtest::scratch_dir();
    vxhost::DriverOptions o = vxtest::driver_options();
    o.working_dir = dir;
    Driver d(o);
    start(d);
    ASSERT_EQ(d.defer(2, name), 'C');
    const float x[2] = {0.1f, 0.9f};
    ASSERT_EQ(d.lines(x, x).reply, 'L');
    ASSERT_EQ(d.wrap(), 'X');
    EXPECT_EQ(entries(dir), (std::set<std::string>{name}));
    fs::remove_all(dir);
  }
}

// Links planted at the names the LaserJet sequence would generate: one to an
// existing file, one dangling.  The printgraph writes a new file of its own;
// the linked file keeps its bytes and the dangling target is not created.
TEST(HostileNames, LinksAtGeneratedNamesAreNotFollowed) {
  const std::string dir = vxtest::scratch_dir();
  { std::ofstream(dir + "/precious") << "keep me"; }
  fs::create_symlink(dir + "/precious", dir + "/lj.out.0001.lj");
  fs::create_symlink(dir + "/nowhere", dir + "/lj.out.0002.lj");
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  Driver d(o);
  start(d);
  const float x[2] = {0.1f, 0.9f};
  ASSERT_EQ(d.lines(x, x).reply, 'L');
  ASSERT_EQ(d.printgraph("-1 -1 0 75 -1 0 0 0 laserjet '' '' '' ''"), 's');
  EXPECT_EQ(d.sync(), 'W');
  EXPECT_EQ(vxtest::read_file(dir + "/precious"), "keep me");
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  int written = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_symlink() || e.path().filename() == "precious") continue;
    ++written;
    EXPECT_EQ(vxtest::read_file(e.path().string()).substr(0, 2), "\033E") << e.path();
  }
  EXPECT_EQ(written, 1);
  fs::remove_all(dir);
}

}  // namespace
