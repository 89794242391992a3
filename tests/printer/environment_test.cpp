/*
 * Checks the functions that each read one VX_ environment variable for the printer code. An
 * accepted value becomes an integer or a full method name, and an unset variable quietly gives -1
 * or null. A bad orientation, resolution, onefile or method value gives that same result plus a
 * message on stderr that quotes it. Most cases are table rows: set the variable, start the stderr
 * capture, call the reader, then compare both the result and the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "printer/printer.h"
#include "printer_fixture.h"

namespace vx {
namespace {

using EnvironmentTest = printer_test::PrinterTest;

// The messages are compared in full, double spaces and final newline included, so a change of
// wording in the printer code has to be repeated here.
const std::string kOrientationMessage =
    "Environment variable VX_PRINT_ORIENTATION is set to \"%s\".  It should be set to either "
    "\"landscape\" or \"portrait\".\n";
const std::string kDpiMessage =
    "Environment variable VX_LASERJET_DPI is set to \"%s\".  It should be set to \"75\", "
    "\"100\", \"150\", or \"300\".\n";
const std::string kOnefileMessage =
    "Environment variable VX_PRINTGRAPH_ONEFILE is set to \"%s\".  It should be set to either "
    "\"yes\" or \"no\".\n";
const std::string kMethodMessage =
    "Environment variable VX_PRINTGRAPH_METHOD is set to \"%s\".  It should be set to "
    "\"postscript\", \"laserjet\", \"pdf\", \"svg\" or \"sun_rasterfile\".\n";

// Replaces the first %s by the value; at + 2 steps over the two characters of the placeholder. The
// format must contain one, since the result of find is used unchecked.
std::string with_value(const std::string& format, const char* value) {
  const auto at = format.find("%s");
  return format.substr(0, at) + value + format.substr(at + 2);
}

// One value of one integer-valued variable.
struct IntCase {
  const char* variable;
  const char* value;  // null: not set
  // Takes no argument, because the reader gets its input from the environment; the variable must
  // be set before the call.
  int (*read)();
  int expected;
  const std::string* message;  // null: nothing reported
};

// The readers differ in strictness. Orientation and onefile go by a lower-case first letter, so
// "px" is portrait and "nope" means no. The resolution must match as a whole string: "300 " and
// "075" are refused, though a number parser would read them as 300 and 75.
TEST_F(EnvironmentTest, IntegerVariables) {
  // Longer than the message buffer: the message still quotes it whole.
  const std::string long_value(3000, '7');
  // One row keeps a pointer into long_value, so that string must outlive the table.
  const IntCase cases[] = {
      {"VX_PRINT_ORIENTATION", nullptr, env_horizontal, -1, nullptr},
      {"VX_PRINT_ORIENTATION", "portrait", env_horizontal, 0, nullptr},
      {"VX_PRINT_ORIENTATION", "px", env_horizontal, 0, nullptr},
      {"VX_PRINT_ORIENTATION", "landscape", env_horizontal, 1, nullptr},
      {"VX_PRINT_ORIENTATION", "lx", env_horizontal, 1, nullptr},
      {"VX_PRINT_ORIENTATION", "Landscape", env_horizontal, -1, &kOrientationMessage},
      {"VX_PRINT_ORIENTATION", "", env_horizontal, -1, &kOrientationMessage},
      {"VX_LASERJET_DPI", nullptr, env_laserjet_dpi, -1, nullptr},
      {"VX_LASERJET_DPI", "75", env_laserjet_dpi, 75, nullptr},
      {"VX_LASERJET_DPI", "100", env_laserjet_dpi, 100, nullptr},
      {"VX_LASERJET_DPI", "150", env_laserjet_dpi, 150, nullptr},
      {"VX_LASERJET_DPI", "300", env_laserjet_dpi, 300, nullptr},
      {"VX_LASERJET_DPI", "200", env_laserjet_dpi, -1, &kDpiMessage},
      {"VX_LASERJET_DPI", "300 ", env_laserjet_dpi, -1, &kDpiMessage},
      {"VX_LASERJET_DPI", "075", env_laserjet_dpi, -1, &kDpiMessage},
      {"VX_LASERJET_DPI", long_value.c_str(), env_laserjet_dpi, -1, &kDpiMessage},
      {"VX_PRINTGRAPH_ONEFILE", nullptr, env_onefile, -1, nullptr},
      {"VX_PRINTGRAPH_ONEFILE", "yes", env_onefile, 1, nullptr},
      {"VX_PRINTGRAPH_ONEFILE", "y", env_onefile, 1, nullptr},
      {"VX_PRINTGRAPH_ONEFILE", "nope", env_onefile, 0, nullptr},
      {"VX_PRINTGRAPH_ONEFILE", "Yes", env_onefile, -1, &kOnefileMessage},
      {"VX_PRINTGRAPH_ONEFILE", "1", env_onefile, -1, &kOnefileMessage},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + (c.value != nullptr ? c.value : "(unset)"));
    env_.set(c.variable, c.value);
    // A new capture for each row keeps the messages of earlier rows out of the comparison.
    printer_test::StderrCapture err;
    EXPECT_EQ(c.read(), c.expected);
    // with_value runs only for rows that expect a message. Such a row needs a non-null value, as
    // it is joined into the text.
    EXPECT_EQ(err.text(), c.message != nullptr ? with_value(*c.message, c.value) : "");
  }
}

// Characters after the fifth are ignored, so "X10_sxyz" still gives X10_screendump, and "post"
// fails for being one short. Case counts here too.
TEST_F(EnvironmentTest, MethodMatchesTheFirstFiveCharacters) {
  struct Case {
    const char* value;
    const char* expected;  // null: no method
  };
  const Case cases[] = {
      {"lasers", "laserjet"},
      {"laser", "laserjet"},
      {"postscript", "postscript"},
      {"posts", "postscript"},
      {"sun_r", "sun_rasterfile"},
      {"X10_sxyz", "X10_screendump"},
      {"X11_s", "X11_screendump"},
      {"post", nullptr},
      {"Laserjet", nullptr},
      {"X12_screendump", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    env_.set("VX_PRINTGRAPH_METHOD", c.value);
    printer_test::StderrCapture err;
    const char* method = env_method();
    if (c.expected != nullptr) {
      ASSERT_NE(method, nullptr);
      EXPECT_STREQ(method, c.expected);
      EXPECT_EQ(err.text(), "");
    } else {
      EXPECT_EQ(method, nullptr);
      EXPECT_EQ(err.text(), with_value(kMethodMessage, c.value));
    }
  }
  // Unset is silent, unlike the empty string, which the table has just shown to be reported as a
  // bad value.
  env_.unset("VX_PRINTGRAPH_METHOD");
  printer_test::StderrCapture err;
  EXPECT_EQ(env_method(), nullptr);
  EXPECT_EQ(err.text(), "");
}

// The command comes back unchanged, with its quotes and spaces. An empty value counts as unset, so
// the reader returns null and its caller can fall back to a default command.
TEST_F(EnvironmentTest, PrintCommandsAreTakenAsGivenUnlessEmpty) {
  struct Case {
    const char* variable;
    const char* (*read)();
  };
  for (const Case& c : {Case{"VX_LASERJET_PRINT_COMMAND", env_laserjet_print_command}}) {
    SCOPED_TRACE(c.variable);
    env_.set(c.variable, "lp -d 'office 2' -o raw");
    ASSERT_NE(c.read(), nullptr);
    EXPECT_STREQ(c.read(), "lp -d 'office 2' -o raw");
    env_.set(c.variable, "");
    EXPECT_EQ(c.read(), nullptr);
    env_.unset(c.variable);
    EXPECT_EQ(c.read(), nullptr);
  }
}

}  // namespace
}  // namespace vx
