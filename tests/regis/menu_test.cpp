// The menu without a controlling terminal: answers come from standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "capture.h"
#include "regis/input.h"

namespace vx {
namespace {

struct MenuRun {
  int selection = -1;
  std::string output;
};

// Runs the menu in a child that has left its controlling terminal, so that
// "/dev/tty" cannot be opened, with the given standard input.
MenuRun run_menu(const std::vector<const char*>& items, const std::string& input) {
  test::StderrCapture err;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    test::StdinFeed in(input);
    const int selection = zmenuz(items, static_cast<int>(items.size()));
    ::_exit(selection);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  MenuRun run;
  if (WIFEXITED(status)) run.selection = WEXITSTATUS(status);
  run.output = err.text();
  return run;
}

TEST(Zmenuz, FallsBackToStandardInputAndWritesTheListOnce) {
  const std::vector<const char*> items{"Colours", "red", "green"};
  const std::string list = "Colours\n1: red\n2: green\nSelection: ";
  const std::string again = "Enter an item from the menu, or 0 to exit\nSelection: ";
  struct Case {
    std::string input;
    int selection;
    std::string output;
  };
  const std::vector<Case> cases{
      {"red\n", 1, list},
      {"5\nblue\n0\n", 0, list + again + again},
      {"3abc\n", 0, list + again},  // 3 is read as a number, and it is out of range
      {" 2\n", 2, list},
      {"green", 2, list},  // the last line needs no newline
      {"", 0, list},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const MenuRun run = run_menu(items, c.input);
    EXPECT_EQ(run.selection, c.selection);
    EXPECT_EQ(run.output, c.output);
  }
}

}  // namespace
}  // namespace vx
