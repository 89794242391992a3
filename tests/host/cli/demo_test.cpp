#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/driver_fixture.h"

namespace {

struct Demo {
  int status = -1;
  std::string out, err;
};

// vxhost demo into the folder out, whatever its name holds: the name goes
// through the environment, so the shell does not read it.
Demo run_demo(const std::string& scratch, const std::string& out) {
  ::setenv("VXTEST_DEMO_OUT", out.c_str(), 1);
  const std::string cmd = std::string(VXHOST_PATH) + " demo \"$VXTEST_DEMO_OUT\" </dev/null >" + scratch +
                          "/stdout.txt 2>" + scratch + "/stderr.txt";
  const int raw = std::system(cmd.c_str());
  ::unsetenv("VXTEST_DEMO_OUT");
  Demo d;
  d.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  d.out = vxtest::read_file(scratch + "/stdout.txt");
  d.err = vxtest::read_file(scratch + "/stderr.txt");
  return d;
}

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The demo's printgraphs name their files in the option string as play's
// do: a folder name with a blank or a quotation mark is quoted, and the
// driver writes the files where they were asked for.
TEST(Demo, PrintgraphsReachFoldersWithBlanksAndQuotes) {
  const std::string scratch = vxtest::scratch_dir();
  for (const std::string name : {"out dir", "it's", "say\"cheese\""}) {
    const std::string out = scratch + "/" + name;
    const Demo d = run_demo(scratch, out);
    EXPECT_EQ(d.status, 0) << name << ": " << d.err;
    for (const char* file : {"/plot.ps", "/plot.lj", "/plot.pdf", "/plot.svg", "/replay.ps", "/plot.dgf"}) {
      EXPECT_GT(file_size(out + file), 0) << name << file;
      EXPECT_NE(d.out.find(out + file + "  "), std::string::npos) << name << file << ": " << d.out;
    }
  }
}

// A name that holds both quotation marks cannot be a word of the option
// string: the demo says so and starts no driver.
TEST(Demo, AFolderNameWithBothQuotationMarksIsRefused) {
  const std::string scratch = vxtest::scratch_dir();
  const std::string out = scratch + "/it's \"odd\"";
  const Demo d = run_demo(scratch, out);
  EXPECT_EQ(d.status, 2);
  EXPECT_EQ(d.err, "vxhost: a printgraph word cannot hold both kinds of quotation mark: " + out + "/plot.ps\n");
  EXPECT_EQ(d.out, "");
  EXPECT_EQ(file_size(out + "/plot.dgf"), -1);
  EXPECT_EQ(file_size(out + "/terminal.regis"), -1);
}

}  // namespace
