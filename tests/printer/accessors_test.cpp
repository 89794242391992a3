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
  EXPECT_EQ(PrGetMaximize(), 0);
  EXPECT_EQ(PrGetPrintFiles(), -1);
  EXPECT_STREQ(PrGetLaserJetCommand(), "lpr -h -r");
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");
  EXPECT_STREQ(PrGetPapersize(), "");

  // The host's settings fill in for the postscript method.
  ps_par.rasters = 150;
  ps_par.horizontal = 1;
  ps_par.onefile = 1;
  ps_par.maximize = 1;
  ps_par.command = "lp -d ps";
  ps_par.outfile = "graph###.ps";
  EXPECT_EQ(PrGetRasters(), 150);
  EXPECT_EQ(PrGetLandscapeMode(), 1);
  EXPECT_EQ(PrGetOnefile(), 1);
  EXPECT_EQ(PrGetMaximize(), 1);
  EXPECT_STREQ(PrGetPostScriptCommand(), "lp -d ps");
  EXPECT_STREQ(PrGetOutputTempfilename(), "graph###.ps");
  EXPECT_STREQ(PrGetLaserJetCommand(), "lpr -h -r");

  // An empty host string is no value.
  ps_par.command = "";
  ps_par.outfile = "";
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");
}

TEST_F(AccessorsTest, UnsetFieldsWithTheLaserjetMethod) {
  ASSERT_EQ(PrSetMethod("laserjet"), 1);
  ps_par.horizontal = 0;
  ps_par.onefile = 1;
  ps_par.maximize = 1;
  ps_par.command = "lp -d ps";
  ps_par.outfile = "graph###.ps";
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_EQ(PrGetLandscapeMode(), 1);
  EXPECT_EQ(PrGetOnefile(), -1);
  EXPECT_EQ(PrGetMaximize(), -1);
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");

  env_.set("VX_LASERJET_DPI", "150");
  env_.set("VX_PRINT_ORIENTATION", "portrait");
  env_.set("VX_LASERJET_PRINT_COMMAND", "lp -d lj");
  EXPECT_EQ(PrGetRasters(), 150);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_STREQ(PrGetLaserJetCommand(), "lp -d lj");

  // Values the environment does not recognise are reported and skipped.
  env_.set("VX_LASERJET_DPI", "600");
  printer_test::StderrCapture err;
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_NE(err.text().find("VX_LASERJET_DPI is set to \"600\""), std::string::npos);
}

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
  ASSERT_EQ(PrSetRasters(100), 1);
  ASSERT_EQ(PrSetPortraitMode(), 1);
  ASSERT_EQ(PrSetTempOutputFiles(), 1);
  ASSERT_EQ(PrSetDontMaximize(), 1);
  ASSERT_EQ(PrSetCommand("mine"), 1);
  ASSERT_EQ(PrSetOutputTempfilename("mine###.ps"), 1);
  ps_par.onefile = 1;
  ps_par.maximize = 1;
  EXPECT_STREQ(PrGetMethod(), "postscript");
  EXPECT_EQ(PrGetRasters(), 100);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_EQ(PrGetOnefile(), 0);
  EXPECT_EQ(PrGetMaximize(), 0);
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
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_EQ(g_printer->method, "laserjet");
  // A value the environment does not recognise gives the default.
  *g_printer = CurrentPrinterParameters{};
  env_.set("VX_PRINTGRAPH_METHOD", "post");
  printer_test::StderrCapture err;
  EXPECT_STREQ(PrGetMethod(), "postscript");
  EXPECT_NE(err.text().find("VX_PRINTGRAPH_METHOD is set to \"post\""), std::string::npos);
}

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
    copy_field(g_printer->method, "keep");
    EXPECT_EQ(PrSetMethod(c.name), c.result);
    EXPECT_EQ(g_printer->method, c.stored);
  }
  EXPECT_EQ(PrSetMethod(nullptr), 0);
  EXPECT_EQ(g_printer->method, "keep");
}

TEST_F(AccessorsTest, PrinterTypeIsOneOfTheTwoPrintableMethods) {
  EXPECT_EQ(PrGetPrinterType(), nullptr);  // unset: not resolved here
  for (const char* m : {"laserjet", "postscript"}) {
    copy_field(g_printer->method, m);
    EXPECT_STREQ(PrGetPrinterType(), m);
  }
  for (const char* m : {"sun_rasterfile", "X11_screendump", "ghostview", "laserjetx"}) {
    copy_field(g_printer->method, m);
    EXPECT_EQ(PrGetPrinterType(), nullptr) << m;
  }
}

TEST_F(AccessorsTest, FlagSettersRefuseBelowMinusOne) {
  struct Flag {
    const char* name;
    int (*set)(int);
    int CurrentPrinterParameters::*field;
  };
  const Flag flags[] = {
      {"landscape", PrSetLandscapeFlag, &CurrentPrinterParameters::landscape},
      {"onefile", PrSetOnefileFlag, &CurrentPrinterParameters::onefile},
      {"print", PrSetPrintFilesFlag, &CurrentPrinterParameters::print},
      {"maximize", PrSetMaximizeFlag, &CurrentPrinterParameters::maximize},
  };
  for (const Flag& f : flags) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.set(1), 1);
    EXPECT_EQ(g_printer->*f.field, 1);
    EXPECT_EQ(f.set(-2), 0);
    EXPECT_EQ(g_printer->*f.field, 1);
    EXPECT_EQ(f.set(-1), 1);
    EXPECT_EQ(g_printer->*f.field, -1);
    EXPECT_EQ(f.set(7), 1);
    EXPECT_EQ(g_printer->*f.field, 7);
  }
  EXPECT_EQ(PrGetPrintFiles(), 7);  // as stored, never resolved
}

TEST_F(AccessorsTest, RastersAcceptOnlyTheResolutions) {
  for (const int v : {75, 100, 150, 300, -1}) {
    EXPECT_EQ(PrSetRasters(v), 1) << v;
    EXPECT_EQ(g_printer->rasters, v);
  }
  ASSERT_EQ(PrSetRasters(150), 1);
  for (const int v : {200, 0, 600, -2, 74}) {
    EXPECT_EQ(PrSetRasters(v), 0) << v;
    EXPECT_EQ(g_printer->rasters, 150);
  }
}

TEST_F(AccessorsTest, TextSettersRefuseNullAndCutLongValues) {
  EXPECT_EQ(PrSetCommand("lp -c"), 1);
  EXPECT_EQ(g_printer->laserjet_command, "lp -c");
  EXPECT_EQ(g_printer->postscript_command, "lp -c");
  EXPECT_EQ(PrSetLaserJetCommand("lj"), 1);
  EXPECT_EQ(PrSetPostScriptCommand("ps"), 1);
  EXPECT_STREQ(PrGetLaserJetCommand(), "lj");
  EXPECT_STREQ(PrGetPostScriptCommand(), "ps");
  EXPECT_EQ(PrSetOutputFilename("out.ps"), 1);
  EXPECT_EQ(PrSetOutputTempfilename("pgXXXXXX"), 1);
  EXPECT_STREQ(PrGetOutputFilename(), "out.ps");
  EXPECT_STREQ(PrGetOutputTempfilename(), "pgXXXXXX");

  for (auto set : {PrSetCommand, PrSetLaserJetCommand, PrSetPostScriptCommand, PrSetOutputFilename,
                   PrSetOutputTempfilename}) {
    EXPECT_EQ(set(nullptr), 0);
  }
  EXPECT_EQ(g_printer->laserjet_command, "lj");
  EXPECT_EQ(g_printer->postscript_command, "ps");
  EXPECT_EQ(g_printer->file, "out.ps");
  EXPECT_EQ(g_printer->tempfile, "pgXXXXXX");

  // Values of any length are kept whole.
  const std::string fits(127, 'f');
  const std::string longer = std::string(127, 'g') + "hij";
  EXPECT_EQ(PrSetOutputFilename(fits.c_str()), 1);
  EXPECT_EQ(PrGetOutputFilename(), fits);
  EXPECT_EQ(PrSetCommand(longer.c_str()), 1);
  EXPECT_EQ(g_printer->laserjet_command, longer);
  EXPECT_EQ(g_printer->postscript_command, longer);
}

TEST_F(AccessorsTest, PapersizeStoresTheCodeAndNamesIt) {
  EXPECT_EQ(PrSetPapersize("a4"), 1);
  EXPECT_EQ(g_printer->papersize, 26);
  EXPECT_STREQ(PrGetPapersize(), "A4");
  EXPECT_EQ(PrSetPapersize("b5"), 0);
  EXPECT_EQ(g_printer->papersize, 26);
  EXPECT_EQ(PrSetPapersize("Commercial 10"), 1);
  EXPECT_STREQ(PrGetPapersize(), "com10");
  EXPECT_EQ(g_printer->papername, "");  // the name as written is not kept here
  g_printer->papersize = 4;
  EXPECT_STREQ(PrGetPapersize(), "");
}

}  // namespace
}  // namespace vx
