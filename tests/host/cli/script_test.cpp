/*
 * Checks how script lines are split into words, then how whole scripts run. Splitting is tested
 * directly on strings. Running is tested first in process, with a driver and string streams, then
 * through the vxhost program in a shell, where the replies and the recorded terminal stream are
 * read back from files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "host/cli/script.h"
#include "support/driver_fixture.h"

namespace {

TEST(ScriptWords, BlanksQuotesEscapesAndComments) {
  const auto w = vxhost::split_script_line("text 0.5 0.25 0.5 \"a \\\"b\\\" c\" # comment");
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[4], "a \"b\" c");
  EXPECT_TRUE(vxhost::split_script_line("   # only a comment").empty());
  // An empty pair of quotes still makes a word, so index 1 exists and holds nothing.
  EXPECT_EQ(vxhost::split_script_line("printgraph \"\"")[1], "");
  EXPECT_THROW(vxhost::split_script_line("text \"open"), std::runtime_error);
}

TEST(ScriptRun, RepliesArePrintedOneLineARequest) {
  vxhost::Driver d(vxtest::driver_options());
  std::istringstream script(
      "init\n"
      "set 6 1.5 7 2.5\n"
      "lines\n"
      "sync\n"
      "nonsense 1 2\n"
      "lines 0 0 1\n"
      "mode t\n");
  std::ostringstream out;
  const int failures = vxhost::run_script(d, script, out, {});
  // The failures are the unknown command and lines with three numbers; mode t still runs after
  // them, so a failure does not stop the script.
  EXPECT_EQ(failures, 2);
  const std::string text = out.str();
  EXPECT_NE(text.find("init: block: bgrp(23)="), std::string::npos);
  EXPECT_NE(text.find("set: D\n"), std::string::npos);
  EXPECT_NE(text.find("lines: L 1.5 2.5\n"), std::string::npos);
  EXPECT_NE(text.find("sync: W\n"), std::string::npos);
  // Lines that fail end their line of the log: each reply after them
  // starts a line of its own.
  EXPECT_NE(text.find("\nnonsense: ?\nlines: ?\nmode: m t\n"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST(ScriptRun, TheShippedSampleRunsToTheEnd) {
  const std::string dir = vxtest::scratch_dir();
  // Changing into the scratch directory first makes the relative names sample.regis and
  // replies.txt land there.
  const std::string cmd = std::string("cd '") + dir + "' && '" + VXHOST_PATH + "' run --driver '" +
                          VXREGIS_PATH + "' --terminal sample.regis '" + VX_SOURCE_DIR +
                          "/examples/sample.vxs' > replies.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string replies = vxtest::read_file(dir + "/replies.txt");
  EXPECT_NE(replies.find("redraw: d\nsync: W\n"), std::string::npos) << replies;
  EXPECT_NE(vxtest::read_file(dir + "/sample.regis").find("\033PpS(E)"), std::string::npos);
}

}  // namespace
