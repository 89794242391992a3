// Layout, scaling and the initial block, computed in-process.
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
std::string reported(F f) {
  const vxtest::FdCapture capture(2);
  f();
  return capture.text();
}

std::string error_lines(const char* routine, const char* message) {
  return std::string("GR-Z Error from Routine ") + routine + "\n" + message + "\n";
}

// A tolerance of 0 asks for exact equality; the others allow for float rounding in derived values.
struct Expected {
  int index;
  float value;
  float tolerance;
};

void expect_block(std::initializer_list<Expected> values) {
  for (const Expected& e : values) EXPECT_NEAR(bgrp(e.index), e.value, e.tolerance) << "bgrp(" << e.index << ")";
}

// Compares the block with figures that follow from the surface and the margins. At 0.01 inch per
// unit, 799 units are 7.99 inches. The left margin of 0.615 inch puts the plot's left edge at
// 0.615 / 7.99 = 0.076971 of the figure and at device unit 61.5. The width left is 7.99 - 0.615 -
// 0.315 = 7.06 inches, or 706 units.
TEST(Initialisation, DefaultDeviceGivesTheDocumentedBlock) {
  initialise_default_block();
  expect_block({
      {bg_dev_xmax, 799, 0},          {bg_dev_ymax, 439, 0},
      {bg_margin_bottom, 0.765f, 1e-6f}, {bg_margin_left, 0.615f, 1e-6f},
      {bg_margin_top, 0.615f, 1e-6f},  {bg_margin_right, 0.315f, 1e-6f},
      {bg_plot_x1, 0.076971f, 6e-7f},  {bg_plot_x2, 0.960576f, 6e-7f},
      {bg_plot_y1, 0.174260f, 6e-7f},  {bg_plot_y2, 0.859909f, 6e-7f},
      {bg_clip_xmin, 61.5f, 1e-4f},    {bg_clip_xmax, 767.5f, 1e-4f},
      {bg_clip_ymin, 76.5f, 1e-4f},    {bg_clip_ymax, 377.5f, 1e-4f},
      {bg_x_offset, 61.5f, 1e-4f},     {bg_x_scale, 706, 1e-4f},
      {bg_y_offset, 76.5f, 1e-4f},     {bg_y_scale, 301, 1e-4f},
      {bg_plot_width_in, 7.06f, 1e-5f}, {bg_x_inches_per_unit, 7.06f, 1e-5f},
      {bg_plot_height_in, 3.01f, 1e-5f}, {bg_y_inches_per_unit, 3.01f, 1e-5f},
      {bg_dev_width_in, 7.99f, 1e-5f}, {bg_fig_width_in, 7.99f, 1e-5f},
      {bg_dev_height_in, 4.39f, 1e-5f}, {bg_fig_height_in, 4.39f, 1e-5f},
      {bg_char_box_x, 0.012748f, 6e-7f}, {bg_char_box_y, 0.049834f, 6e-7f},
      {bg_char_max_x, 0.021246f, 6e-7f}, {bg_char_max_y, 0.049834f, 6e-7f},
      {bg_char_fraction, 0.034169f, 6e-7f}, {bg_scaled, 3, 0},
      {bg_plot_type, 109, 0},          {bg_char_width_in, 0.09f, 1e-7f},
      {bg_char_height_in, 0.15f, 1e-7f}, {bg_raster_x_used, 0.01f, 0},
      {bg_raster_y_used, 0.01f, 0},
  });
  // Defaults and the host's own elements.
  const std::pair<int, float> exact[] = {
      {bg_line_type, 1},  {bg_line_width, 1}, {bg_colour, 1},   {11, 1},     {bg_string_angle, 0},
      {bg_plot_char, 79}, {bg_cex, 1},        {bg_fig_x1, 0},   {bg_fig_x2, 1}, {bg_fig_y2, 1},
      {bg_char_angle, 0}, {bg_margin_line_scale, 1}, {bg_user_x2, 1}, {bg_user_y2, 1},
      {bg_clip_to_figure, 0}, {bg_font, 1},   {bg_cex_base, 1}, {bg_message_control, 0},
      {bg_text_end_x, 0}, {bg_symbol_size, 0}, {49, 1},  {57, 5},   {58, 5},    {59, 7},
      {60, 126},          {66, -0.02f},       {80, 1},   {85, 0.2f}, {100, 0.5f}, {101, -1},
      {102, 115},         {103, 114},         {106, 5},  {107, 115}, {108, 114}, {111, 5},
      {112, 3},           {119, 111},         {122, 109}, {130, 0.001f}, {131, 2}, {200, 0},
  };
  // These are set rather than calculated, so they are compared without a tolerance.
  for (const auto& [i, v] : exact) EXPECT_EQ(bgrp(i), v) << "bgrp(" << i << ")";
}

TEST(Initialisation, DefaultDeviceInitialisesWithoutAWord) {
  EXPECT_EQ(reported([] { initialise_default_block(); }), "");
}

// Only the y size is spoilt, yet both sizes fall back together. Lengths in inches shrink with
// them: 799 units become 0.799 inch, and the character height drops from 0.15 to 0.015.
TEST(Initialisation, InvalidRasterSizesFallBackToAThousandthOfAnInch) {
  vxtest::set_terminal_device();
  bgrp(bg_raster_y) = 0.0f;
  EXPECT_EQ(reported([] { defltz(); }),
            error_lines("zrdszz", "Invalid raster sizes -- will use default"));
  EXPECT_EQ(bgrp(bg_raster_x_used), 0.001f);
  EXPECT_EQ(bgrp(bg_raster_y_used), 0.001f);
  EXPECT_NEAR(bgrp(bg_dev_width_in), 0.799f, 1e-6f);
  EXPECT_NEAR(bgrp(bg_char_height_in), 0.015f, 1e-7f);
}

// Edges as fractions of the figure, 0 to 1 each way.
struct Region {
  float x1, x2, y1, y2;
};

void expect_plot_region(const Region& r) {
  EXPECT_NEAR(bgrp(bg_plot_x1), r.x1, 6e-7f);
  EXPECT_NEAR(bgrp(bg_plot_x2), r.x2, 6e-7f);
  EXPECT_NEAR(bgrp(bg_plot_y1), r.y1, 6e-7f);
  EXPECT_NEAR(bgrp(bg_plot_y2), r.y2, 6e-7f);
}

// The side is the smaller dimension of the room, 3.01 inches, or 0.376721 of the figure's width.
// Half of that either side of the room's centre, 0.518774, gives 0.330413 and 0.707134.
TEST(PlotLayout, SquareIsCentredInTheRoom) {
  initialise_default_block();
  spptyz("s");
  EXPECT_EQ(bgrp(bg_plot_type), 115.0f);
  expect_plot_region({0.330413f, 0.707134f, 0.174260f, 0.859909f});
  EXPECT_NEAR(bgrp(bg_plot_width_in), 3.01f, 1e-5f);
}

// The 2 by 1 plot grows until one side meets the room. Height allows a factor of 3.01 and width
// 3.53, so the height decides.
TEST(PlotLayout, AspectKeepsTheCurrentRatio) {
  initialise_default_block();
  bgrp(bg_plot_width_in) = 2.0f;
  bgrp(bg_plot_height_in) = 1.0f;
  spptyz("aspect");
  // 6.02 by 3.01 inches, centred across the 7.06 inch room.
  expect_plot_region({0.142053f, 0.895494f, 0.174260f, 0.859909f});
  EXPECT_NEAR(bgrp(bg_plot_width_in), 6.02f, 1e-5f);
}

TEST(PlotLayout, InchesLargerThanTheRoomAreReducedToIt) {
  initialise_default_block();
  bgrp(bg_plot_width_in) = 8.0f;
  bgrp(bg_plot_height_in) = 2.0f;
  EXPECT_EQ(reported([] { spptyz("i"); }),
            error_lines("zzpltz", "Plot specified in inches too large"));
  // The width is cut to 7.06 inches while the height stays at 2, centred: 2 / 4.39 = 0.455581 of
  // the figure, half of it either side of 0.517084.
  expect_plot_region({0.076971f, 0.960576f, 0.289294f, 0.744875f});
  EXPECT_NEAR(bgrp(bg_plot_height_in), 2.0f, 1e-5f);

  // Within one device unit of the room it fits without a word.
  initialise_default_block();
  // 0.005 inch over the room, which is half a device unit.
  bgrp(bg_plot_width_in) = 7.065f;
  bgrp(bg_plot_height_in) = 2.0f;
  EXPECT_EQ(reported([] { spptyz("i"); }), "");
}

TEST(PlotLayout, MessagesObeyTheMessageControl) {
  initialise_default_block();
  bgrp(bg_plot_width_in) = 8.0f;
  bgrp(bg_message_control) = -1.0f;
  EXPECT_EQ(reported([] { spptyz("i"); }), "");
  // Laying out the plot must leave the caller's setting as it was.
  EXPECT_EQ(bgrp(bg_message_control), -1.0f);
}

TEST(PlotLayout, RegionsThatDoNotFitBecomeTheWholeFigure) {
  initialise_default_block();
  bgrp(bg_plot_x1) = 0.5f;
  bgrp(bg_plot_x2) = 0.4f;
  EXPECT_EQ(reported([] { spptyz("d"); }),
            error_lines("zzpltz", "Computed plot of type d does not fit"));
  expect_plot_region({0, 1, 0, 1});
  // The transform follows the fallback region: one user unit now spans the full 799 device units,
  // starting at 0.
  EXPECT_NEAR(bgrp(bg_x_scale), 799.0f, 1e-4f);
  EXPECT_NEAR(bgrp(bg_x_offset), 0.0f, 1e-4f);

  // The fallback above replaced the plot region, so the margin case needs a new block.
  initialise_default_block();
  // 4.5 inches each side of a 7.99 inch figure.
  EXPECT_EQ(reported([] { spmarz(0.0f, 30.0f, 0.0f, 30.0f); }),
            error_lines("zzpltz", "Computed plot of type m does not fit"));
  expect_plot_region({0, 1, 0, 1});
}

TEST(PlotLayout, UnknownTypesAreTheWholeRoom) {
  initialise_default_block();
  // Moves away from the default type first; otherwise the checks below would pass even if the
  // unknown type were ignored.
  spptyz("s");
  spptyz("x");
  EXPECT_EQ(bgrp(bg_plot_type), 109.0f);
  expect_plot_region({0.076971f, 0.960576f, 0.174260f, 0.859909f});
  spptyz("");
  EXPECT_EQ(bgrp(bg_plot_type), 109.0f);
}

// The default figure covers the whole surface, so the clip rectangle grows from the plot region to
// 0..799 by 0..439.
TEST(Scaling, ClipToFigureUsesTheFigureRegion) {
  initialise_default_block();
  bgrp(bg_clip_to_figure) = 1.0f;
  zscalz();
  EXPECT_EQ(bgrp(bg_clip_xmin), 0.0f);
  EXPECT_EQ(bgrp(bg_clip_xmax), 799.0f);
  EXPECT_EQ(bgrp(bg_clip_ymin), 0.0f);
  EXPECT_EQ(bgrp(bg_clip_ymax), 439.0f);
}

TEST(Scaling, InvalidInputIsReportedEvenWhileMessagesAreOff) {
  struct Case {
    int element;
    float value;
    const char* message;
  };
  const Case cases[] = {
      {bg_fig_x2, 0.0f, "Invalid figure region -- scaling not done"},
      {bg_plot_y2, 0.1f, "Invalid plotting region -- scaling not done"},
      {bg_user_x2, 0.0f, "Invalid user co-ordinates -- scaling not done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    initialise_default_block();
    // A copy by value, taken before the bad element is set, to compare with the block after the
    // refused scaling.
    const auto before = g_bgrp;
    const int bad = c.element;
    bgrp(bad) = c.value;
    bgrp(bg_message_control) = -1.0f;
    EXPECT_EQ(reported([] { zscalz(); }), error_lines("zscalz", c.message));
    EXPECT_EQ(bgrp(bg_message_control), -1.0f);
    // Nothing derived has changed.
    for (int i = 1; i <= kBgrpSize; ++i) {
      // Leaves out the two elements the test itself changed. bgrp counts from 1 and the copied
      // array from 0, hence i - 1 below.
      if (i != bad && i != bg_message_control) {
        EXPECT_EQ(bgrp(i), before[static_cast<std::size_t>(i - 1)]) << i;
      }
    }
  }
}

// The x range becomes two units wide, so the scale halves to 706 / 2 = 353 and the inches per unit
// to 3.53. The offset is the device position of user 0, now mid-plot: 61.5 + 353 = 414.5. The clip
// rectangle stays put, since it depends on the plot region and not on user units.
TEST(Scaling, NewUserCoordinatesMoveTheTransform) {
  initialise_default_block();
  bgrp(bg_user_x1) = -1.0f;
  bgrp(bg_user_x2) = 1.0f;
  bgrp(bg_clip_to_figure) = 0.0f;
  zscalz();
  EXPECT_NEAR(bgrp(bg_x_scale), 353.0f, 1e-4f);
  EXPECT_NEAR(bgrp(bg_x_offset), 414.5f, 1e-3f);
  EXPECT_NEAR(bgrp(bg_clip_xmin), 61.5f, 1e-3f);
  EXPECT_NEAR(bgrp(bg_x_inches_per_unit), 3.53f, 1e-5f);
}

}  // namespace
}  // namespace vx
