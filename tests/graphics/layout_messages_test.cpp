// The messages of the layout and initialisation routines, captured from
// standard error in-process.
#include <gtest/gtest.h>

#include "core/bgrp.h"
#include "graphics/graphics.h"
#include "graphics/terminal_block.h"
#include "support/fd_capture.h"

namespace vx {
namespace {

using vxtest::initialise_default_block;

// What f writes to standard error.
template <class F>
std::string capture_stderr(F f) {
  // The capture has to exist before f runs, and its text is read while it is still in scope.
  const vxtest::FdCapture capture(2);
  f();
  return capture.text();
}

// The whole expected text, final newline included, so an additional message also fails the
// comparison.
std::string error_lines(const char* routine, const char* message) {
  return std::string("GR-Z Error from Routine ") + routine + "\n" + message + "\n";
}

TEST(LayoutMessages, ScalingReportsEvenWhileMessagesAreOff) {
  struct Case {
    int element;
    float value;
    const char* message;
  };
  // Each value leaves one region empty or inverted. The plot's 0.1, for example, lies below its
  // default lower edge of about 0.174.
  const Case cases[] = {
      {bg_fig_x2, 0.0f, "Invalid figure region -- scaling not done"},
      {bg_plot_y2, 0.1f, "Invalid plotting region -- scaling not done"},
      {bg_user_x2, 0.0f, "Invalid user co-ordinates -- scaling not done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh block each time, or the previous case's bad element would still be there and could
    // be reported instead.
    initialise_default_block();
    bgrp(c.element) = c.value;
    bgrp(bg_message_control) = -1.0f;
    EXPECT_EQ(capture_stderr([] { zscalz(); }), error_lines("zscalz", c.message));
    // The report must not be bought by leaving messages switched on.
    EXPECT_EQ(bgrp(bg_message_control), -1.0f);
  }
}

// The messages name zzpltz although spptyz or spmarz is called. The three failures are a width of
// 8 inches in a room of 7.06, a left edge to the right of the right edge, and margins wider than
// the figure.
TEST(LayoutMessages, PlotRegionMessages) {
  initialise_default_block();
  bgrp(bg_plot_width_in) = 8.0f;
  bgrp(bg_plot_height_in) = 2.0f;
  EXPECT_EQ(capture_stderr([] { spptyz("i"); }),
            error_lines("zzpltz", "Plot specified in inches too large"));

  initialise_default_block();
  bgrp(bg_plot_x1) = 0.5f;
  bgrp(bg_plot_x2) = 0.4f;
  EXPECT_EQ(capture_stderr([] { spptyz("d"); }),
            error_lines("zzpltz", "Computed plot of type d does not fit"));

  initialise_default_block();
  EXPECT_EQ(capture_stderr([] { spmarz(0.0f, 30.0f, 0.0f, 30.0f); }),
            error_lines("zzpltz", "Computed plot of type m does not fit"));

  // Unlike scaling, the plot region's messages obey the message control.
  initialise_default_block();
  bgrp(bg_plot_width_in) = 8.0f;
  bgrp(bg_message_control) = -1.0f;
  EXPECT_EQ(capture_stderr([] { spptyz("i"); }), "");
}

TEST(LayoutMessages, RasterSizesOfZeroAreReplaced) {
  vxtest::set_terminal_device();
  // Set after the device, which supplies the sizes, and before defltz, which reads them. A
  // negative size is as invalid as zero.
  bgrp(bg_raster_x) = -0.01f;
  EXPECT_EQ(capture_stderr([] { defltz(); }),
            error_lines("zrdszz", "Invalid raster sizes -- will use default"));
  // The default device initialises without a word.
  EXPECT_EQ(capture_stderr([] { initialise_default_block(); }), "");
}

}  // namespace
}  // namespace vx
