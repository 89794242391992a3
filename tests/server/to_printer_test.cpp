/*
 * Checks a printgraph whose method cannot be printed: it must give one message on standard error
 * and leave the settings in g_printer as they were before the call. The method arrives in turn
 * through the accessor, the environment and the option string. g_printer is shared, so each step
 * starts from what the last one left.
 */
#include <gtest/gtest.h>

#include <string>

#include "printer/params.h"
#include "printer/printer.h"
#include "printer/printer_fixture.h"
#include "server/printgraph.h"

namespace vx {
namespace {

using ToPrinterTest = printer_test::PrinterTest;

TEST_F(ToPrinterTest, UnprintableMethodIsReportedAndTheSettingsComeBack) {
  g_printer->file = "before.ps";
  g_printer->rasters = 100;
  printer_test::StderrCapture err;
  // Every word differs from the setting it overrides, so a value left behind would show, such as
  // 300 for 100 rasters.
  to_printer("1 1 1 300 1 0 8500 11000 ghostview 'lp -x' other.ps 'pg###' A4");
  EXPECT_EQ(err.text(), "Cannot use printgraph method \"ghostview\".\n");
  EXPECT_STREQ(PrGetOutputFilename(), "before.ps");
  EXPECT_EQ(g_printer->rasters, 100);
  EXPECT_EQ(g_printer->method, "");
  EXPECT_EQ(g_printer->landscape, -1);
  EXPECT_EQ(g_printer->width, -1.0f);
  EXPECT_EQ(g_printer->laserjet_command, "");
  EXPECT_EQ(g_printer->papername, "");
}

TEST_F(ToPrinterTest, MethodsThatCannotBePrinted) {
  // Through the accessor, the environment and the option string.
  ASSERT_EQ(PrSetMethod("sun"), 1);
  {
    printer_test::StderrCapture err;
    EXPECT_EQ(zsavez("-1 -1 -1 -1 -1 0 0 0 '' '' '' '' ''"), 0);
    EXPECT_EQ(err.text(), "Cannot use printgraph method \"sun_rasterfile\".\n");
  }
  EXPECT_EQ(g_printer->method, "sun_rasterfile");  // set outside the printgraph: kept

  g_printer->method.clear();
  env_.set("VX_PRINTGRAPH_METHOD", "X11_screendump");
  {
    printer_test::StderrCapture err;
    to_printer("too few words");
    EXPECT_EQ(err.text(), "Cannot use printgraph method \"X11_screendump\".\n");
  }
  EXPECT_EQ(g_printer->method, "");  // filled from the environment for that printgraph only

  {
    printer_test::StderrCapture err;
    // The option string wins over the environment variable, which is still set, and the short name
    // is reported in full.
    to_printer("-1 -1 -1 -1 -1 0 0 0 X10 '' '' '' ''");
    EXPECT_EQ(err.text(), "Cannot use printgraph method \"X10_screendump\".\n");
  }
}

}  // namespace
}  // namespace vx
