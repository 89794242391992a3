/*
 * Checks where the printer getters take their values from. A field stored in g_printer wins; after
 * it come the ps_par settings for the postscript method or the VX_ environment variables for
 * laserjet, and last a built-in default. The method therefore has to be known first, and the
 * method and rasters getters fix it in g_printer when it is still unset. Tests that need another
 * method set it before their first get.
 */
#include <gtest/gtest.h>

#include <string>

#include "printer/params.h"
#include "printer/printer.h"
#include "printer_fixture.h"

namespace vx {
namespace {

using AccessorsTest = printer_test::PrinterTest;

TEST_F(AccessorsTest, UnsetFieldsWithThePostscriptDefault) {
  EXPECT_STREQ(PrGetMethod(), "postscript");
  EXPECT_EQ(g_printer->method, "postscript");  // fixed by the first get
  EXPECT_EQ(PrGetRasters(), 300);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_EQ(PrGetOnefile(), 0);
  EXPECT_EQ(PrGetPrintFiles(), -1);
  EXPECT_STREQ(PrGetLaserJetCommand(), "lpr -h -r");
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");
  EXPECT_STREQ(PrGetPapersize(), "");

  // The host's settings fill in for the postscript method.
  ps_par.rasters = 150;
  ps_par.horizontal = 1;
  ps_par.onefile = 1;
  ps_par.command = "lp -d ps";
  ps_par.outfile = "graph###.ps";
  // 150 after the 300 above shows that the getter does not store the default it returns; a stored
  // 300 would win over ps_par.
  EXPECT_EQ(PrGetRasters(), 150);
  EXPECT_EQ(PrGetLandscapeMode(), 1);
  EXPECT_EQ(PrGetOnefile(), 1);
  EXPECT_STREQ(PrGetPostScriptCommand(), "lp -d ps");
  EXPECT_STREQ(PrGetOutputTempfilename(), "graph###.ps");
  // The laserjet command stays at its default although ps_par.command is now set: that field feeds
  // the postscript command alone.
  EXPECT_STREQ(PrGetLaserJetCommand(), "lpr -h -r");

  // An empty host string is no value.
  ps_par.command = "";
  ps_par.outfile = "";
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");
}

TEST_F(AccessorsTest, UnsetFieldsWithTheLaserjetMethod) {
  ASSERT_EQ(PrSetMethod("laserjet"), 1);
  // These four settings are there to be ignored. With horizontal at 0 the mode still comes out as
  // 1, and with onefile at 1 the getter still returns -1, meaning no value.
  ps_par.horizontal = 0;
  ps_par.onefile = 1;
  ps_par.command = "lp -d ps";
  ps_par.outfile = "graph###.ps";
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_EQ(PrGetLandscapeMode(), 1);
  EXPECT_EQ(PrGetOnefile(), -1);
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");

  env_.set("VX_LASERJET_DPI", "150");
  env_.set("VX_PRINT_ORIENTATION", "portrait");
  env_.set("VX_LASERJET_PRINT_COMMAND", "lp -d lj");
  // The getters look at the environment on each call, so 150 and 0 replace the 75 and 1 read a
  // moment ago.
  EXPECT_EQ(PrGetRasters(), 150);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_STREQ(PrGetLaserJetCommand(), "lp -d lj");

  // Values the environment does not recognise are reported and skipped.
  env_.set("VX_LASERJET_DPI", "600");
  // The capture has to start before the getter runs, because the message is written during that
  // call. 600 then ends at 75, the same result as an unset variable.
  printer_test::StderrCapture err;
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_NE(err.text().find("VX_LASERJET_DPI is set to \"600\""), std::string::npos);
}

// No method is set, so the first getter settles on postscript, and the resolution of 100 meant for
// laserjet has no effect.
TEST_F(AccessorsTest, PostscriptSettingsComeBeforeTheEnvironment) {
  env_.set("VX_LASERJET_DPI", "100");
  env_.set("VX_PRINT_ORIENTATION", "nonsense");  // not read, so not reported
  printer_test::StderrCapture err;
  EXPECT_EQ(PrGetRasters(), 300);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_EQ(err.text(), "");
}

TEST_F(AccessorsTest, StoredFieldsComeFirst) {
  env_.set("VX_PRINTGRAPH_METHOD", "laserjet");
  env_.set("VX_LASERJET_DPI", "300");
  env_.set("VX_PRINT_ORIENTATION", "landscape");
  env_.set("VX_LASERJET_PRINT_COMMAND", "lp -d lj");
  ASSERT_EQ(PrSetMethod("postscript"), 1);
  ps_par.command = "lp -d host";
  ps_par.outfile = "host###.ps";
  g_printer->rasters = 100;
  g_printer->landscape = 0;
  // A stored 0 is a value, not an unset field: ps_par.onefile is 1 below, yet the getter must
  // return 0.
  g_printer->onefile = 0;
  g_printer->laserjet_command = "mine";
  g_printer->postscript_command = "mine";
  g_printer->tempfile = "mine###.ps";
  ps_par.onefile = 1;
  EXPECT_STREQ(PrGetMethod(), "postscript");
  EXPECT_EQ(PrGetRasters(), 100);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_EQ(PrGetOnefile(), 0);
  EXPECT_STREQ(PrGetLaserJetCommand(), "mine");
  EXPECT_STREQ(PrGetPostScriptCommand(), "mine");
  EXPECT_STREQ(PrGetOutputTempfilename(), "mine###.ps");
}

TEST_F(AccessorsTest, MethodFromTheEnvironmentIsKept) {
  env_.set("VX_PRINTGRAPH_METHOD", "laser");
  EXPECT_STREQ(PrGetMethod(), "laserjet");
  env_.unset("VX_PRINTGRAPH_METHOD");
  EXPECT_STREQ(PrGetMethod(), "laserjet");
  // The rasters getter fixes the method too.
  *g_printer = CurrentPrinterParameters{};
  env_.set("VX_PRINTGRAPH_METHOD", "laserjet");
  // 75 is the laserjet default. Had the getter not asked the environment for the method,
  // postscript would have given 300.
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_EQ(g_printer->method, "laserjet");
  // A value the environment does not recognise gives the default.
  *g_printer = CurrentPrinterParameters{};
  // Four characters are one too few for the environment, although PrSetMethod, which compares
  // three, would take the same word.
  env_.set("VX_PRINTGRAPH_METHOD", "post");
  printer_test::StderrCapture err;
  EXPECT_STREQ(PrGetMethod(), "postscript");
  EXPECT_NE(err.text().find("VX_PRINTGRAPH_METHOD is set to \"post\""), std::string::npos);
}

// The first three characters decide and case counts: "X11_x" selects X11_screendump, while "X12"
// matches nothing and "la" is too short. What gets stored is the full name, not the argument.
TEST_F(AccessorsTest, SetMethodMatchesThreeCharacters) {
  struct Case {
    const char* name;
    int result;
    const char* stored;
  };
  const Case cases[] = {
      {"lase", 1, "laserjet"},
      {"las", 1, "laserjet"},
      {"pos", 1, "postscript"},
      {"sun", 1, "sun_rasterfile"},
      {"X10", 1, "X10_screendump"},
      {"X11_x", 1, "X11_screendump"},
      {"", 1, ""},
      {"la", 0, "keep"},
      {"ghostview", 0, "keep"},
      {"Laserjet", 0, "keep"},
      {"X12", 0, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each row, so that a refused name is seen to leave the field alone and no row
    // passes on the result of the one before.
    g_printer->method = "keep";
    EXPECT_EQ(PrSetMethod(c.name), c.result);
    EXPECT_EQ(g_printer->method, c.stored);
  }
  // Null is not the same as an empty name: "" returns 1 and clears the method, null returns 0 and
  // changes nothing.
  EXPECT_EQ(PrSetMethod(nullptr), 0);
  EXPECT_EQ(g_printer->method, "keep");
}

TEST_F(AccessorsTest, PapersizeNamesTheStoredCode) {
  g_printer->papersize = 26;
  EXPECT_STREQ(PrGetPapersize(), "A4");
  g_printer->papersize = 81;
  EXPECT_STREQ(PrGetPapersize(), "com10");  // the first name of the code
  // A code without a name gives an empty string, not null.
  g_printer->papersize = 4;
  EXPECT_STREQ(PrGetPapersize(), "");
}

}  // namespace
}  // namespace vx
