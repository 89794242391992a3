// Where a method's unset printer parameters come from is a property of its
// entry in the table of methods, whatever the method is called.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "printer_fixture.h"
#include "server/backends.h"

namespace vx {
namespace {

class MethodDefaultsTest : public printer_test::PrinterTest {
 protected:
  void TearDown() override {
    install_driver_backends();
    PrinterTest::TearDown();
  }
};

TEST_F(MethodDefaultsTest, TheEntryNotTheNameDecidesWhetherHostSettingsCome) {
  // The names the other way round: the laserjet entry takes the host's
  // settings, the postscript entry does not.
  static constexpr Backend kSwapped[] = {
      {"postscript", nullptr, true, {}},
      {"laserjet", nullptr, true, {.host_settings = true}},
  };
  install_backends(kSwapped);
  ps_par.rasters = 150;
  ps_par.horizontal = 0;
  ps_par.onefile = 1;
  ps_par.command = "lp -d ps";
  ps_par.outfile = "graph###.ps";

  ASSERT_EQ(PrSetMethod("postscript"), 1);
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_EQ(PrGetLandscapeMode(), 1);
  EXPECT_EQ(PrGetOnefile(), -1);
  EXPECT_STREQ(PrGetPostScriptCommand(), "");
  EXPECT_STREQ(PrGetOutputTempfilename(), "");

  ASSERT_EQ(PrSetMethod("laserjet"), 1);
  EXPECT_EQ(PrGetRasters(), 150);
  EXPECT_EQ(PrGetLandscapeMode(), 0);
  EXPECT_EQ(PrGetOnefile(), 1);
  EXPECT_STREQ(PrGetPostScriptCommand(), "lp -d ps");
  EXPECT_STREQ(PrGetOutputTempfilename(), "graph###.ps");

  // A method the table does not know takes no host settings.
  g_printer->method = "ghostview";
  EXPECT_EQ(PrGetRasters(), 75);
  EXPECT_EQ(PrGetOnefile(), -1);
}

}  // namespace
}  // namespace vx
