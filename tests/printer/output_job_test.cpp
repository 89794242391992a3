// The output job of a back-end described only by its data: its names, its
// /tmp stand-ins and its words reach the files and the messages.
#include "printer/output_job.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "printer_fixture.h"
#include "support/driver_fixture.h"

namespace vx {
namespace {

// A numbered kind: generated names fill the run of "#" in st.##.out, or the X's of st.XXXXXXX when
// no number can be had. The wording differs in each message, so the expected texts show which one
// was used.
constexpr OutputKind kStandIn = {
    "Starting to make a stand-in file.",
    "st.##.out",
    "st.XXXXXXX",
    TmpNames::Numbered,
    {"No '%s' here.", "No '%s' in /tmp."},
    {"Running \"%s\".", "It said %d.", "Made \"%s\"."},
};

// Runs each test inside its own scratch directory, so the relative names that the tests create and
// look up cannot meet files from elsewhere.
class OutputJobTest : public printer_test::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    dir_ = vxtest::scratch_dir();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The old directory must be entered again before the scratch one is removed; otherwise the
    // next test would start in a directory that no longer exists and its getcwd would fail.
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    const std::string rm = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
    PrinterTest::TearDown();
  }
  static bool exists(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0;
  }

  std::string dir_, old_cwd_;
};

TEST_F(OutputJobTest, NamesComeFromTheKindsTemplatesOrTheCallers) {
  int counter = 0;
  // The two "#" set the width, so the first free number is written 01; once that file exists the
  // next name is 02.
  EXPECT_EQ(generated_output_name(kStandIn, nullptr, counter), "st.01.out");
  ASSERT_EQ(std::system("touch st.01.out"), 0);
  EXPECT_EQ(generated_output_name(kStandIn, nullptr, counter), "st.02.out");
  EXPECT_EQ(generated_output_name(kStandIn, "mine.#", counter), "mine.1");
  // No free number (or no run of "#"): a unique name of the kind's template.
  ASSERT_EQ(std::system("for i in 1 2 3 4 5 6 7 8 9; do touch full.$i; done"), 0);
  for (const char* sequence : {"full.#", "plain"}) {
    const std::string unique = generated_output_name(kStandIn, sequence, counter);
    // The three characters of "st." and the seven that replace the X's make ten.
    EXPECT_TRUE(unique.starts_with("st.") && unique.size() == 10) << unique;
  }
  constexpr OutputKind kUnnumbered = {"", nullptr, "un.XXXXXXX", TmpNames::Unique, {"", ""}, {"", "", ""}};
  EXPECT_TRUE(generated_output_name(kUnnumbered, nullptr, counter).starts_with("un."));
}

TEST_F(OutputJobTest, AFileThatCannotBeOpenedHereHasItsStandInInTmp) {
  // A directory of the name: no file can be opened under it here.
  const std::string base = "vx-job-" + std::to_string(::getpid());
  // A directory makes opening for writing fail even for root, which a file without write
  // permission would not.
  ASSERT_EQ(::mkdir(base.c_str(), 0777), 0);
  printer_test::StderrCapture err;
  OutputFile out;
  std::string name = base;
  ASSERT_TRUE(open_job_output(out, kStandIn, name, OpenHow::Truncate));
  EXPECT_EQ(out.name(), "/tmp/" + base);
  out.put("x");
  EXPECT_TRUE(finish_output(out, kStandIn, out.name(), ""));
  // With an empty command nothing is run, and the file is only reported as made.
  EXPECT_EQ(err.text(), "No '" + base + "' here.\nMade \"/tmp/" + base + "\".\n");
  ::unlink(("/tmp/" + base).c_str());

  // A kind of unique stand-ins makes one from its template; when /tmp
  // refuses too, the kind says so.
  constexpr OutputKind kUnique = {"", nullptr, "vx-job.XXXXXXX", TmpNames::Unique,
                                  {"Not '%s'.", "Nor '%s'."}, {"", "", ""}};
  // err.text() above has already put descriptor 2 back, so this second capture saves the real
  // standard error and not the first capture's file.
  printer_test::StderrCapture again;
  ASSERT_TRUE(open_job_output(out, kUnique, name, OpenHow::Truncate));
  EXPECT_TRUE(out.name().starts_with("/tmp/vx-job.")) << out.name();
  const std::string made = out.name();
  out.close();
  ::unlink(made.c_str());
  const std::string kept = "/tmp/" + base;
  ASSERT_EQ(::mkdir(kept.c_str(), 0777), 0);  // the numbered stand-ins are taken
  for (int i = 1; i < 100; ++i) ASSERT_EQ(::mkdir((kept + "." + std::to_string(i)).c_str(), 0777), 0);
  EXPECT_FALSE(open_job_output(out, kStandIn, name, OpenHow::Truncate));
  for (int i = 1; i < 100; ++i) ::rmdir((kept + "." + std::to_string(i)).c_str());
  ::rmdir(kept.c_str());
  EXPECT_EQ(again.text(), "Not '" + base + "'.\nNo '" + base + "' here.\nNo '" + kept + ".99' in /tmp.\n");
}

TEST_F(OutputJobTest, AGeneratedNameTakenMeanwhileIsFollowedAndTheNameFollowsIt) {
  ASSERT_EQ(std::system("touch st.01.out"), 0);
  int counter = 0;
  std::string name = "st.01.out";  // made before another process took it
  // Exclusive refuses a file that already exists, so the open asks this source for another name.
  // It finds 01 taken and gives 02, which is written back into name.
  const NameSource another = [&counter] { return generated_output_name(kStandIn, nullptr, counter); };
  OutputFile out;
  ASSERT_TRUE(open_job_output(out, kStandIn, name, OpenHow::Exclusive, another));
  EXPECT_EQ(name, "st.02.out");
  EXPECT_EQ(out.name(), "st.02.out");
}

TEST_F(OutputJobTest, TheEndReportsAFailedWriteOrRunsTheCommandAfterSettling) {
  printer_test::StderrCapture err;
  announce_output(kStandIn);
  OutputFile out;
  // Writes to /dev/full fail with ENOSPC, which gives the "No space left on device" text below.
  // The message uses the name passed to finish_output, plot.st, and not the one adopted here.
  out.adopt(::open("/dev/full", O_WRONLY | O_CLOEXEC), "/dev/full");
  out.put("lost");
  // Starts as true, so that false afterwards proves the callback ran and was told the file is
  // incomplete.
  bool settled_with = true;
  EXPECT_FALSE(finish_output(out, kStandIn, "plot.st", "true", [&](bool complete) {
    settled_with = complete;
    return complete;
  }));
  EXPECT_FALSE(settled_with);

  // A complete file that its back-end cannot settle is not delivered.
  ASSERT_TRUE(out.open("kept.st", OpenHow::Truncate));
  EXPECT_FALSE(finish_output(out, kStandIn, "kept.st", "true", [](bool) { return false; }));

  ASSERT_TRUE(out.open("done.st", OpenHow::Truncate));
  // The quoted file name and "&" are appended to the command. The semicolon makes the shell exit
  // with 3 before it reaches them, and the reported number is the raw wait status, 3 * 256 = 768.
  EXPECT_TRUE(finish_output(out, kStandIn, "done.st", "exit 3;"));
  EXPECT_EQ(err.text(),
            "Starting to make a stand-in file.\n"
            "Error writing 'plot.st': No space left on device\n"
            "Running \"exit 3; 'done.st' &\".\n"
            "It said 768.\n");
}

TEST_F(OutputJobTest, AnAbandonedFileIsNamedLeftOrIncomplete) {
  printer_test::StderrCapture err;
  report_abandoned("a.ps", true);
  report_abandoned("b.lj", false);
  EXPECT_EQ(err.text(),
            "Printgraph abandoned: \"a.ps\" is left as it was.\n"
            "Printgraph abandoned: \"b.lj\" is incomplete.\n");
}

}  // namespace
}  // namespace vx
