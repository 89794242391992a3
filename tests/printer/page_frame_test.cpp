// The page frame: the figure fitted into the imageable region, and the
// transform and clip a page is drawn with.
#include "printer/page_frame.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(PageFrame, FittingShrinksOnlyUnlessMaximizedAndCentres) {
  const struct {
    bool landscape, maximize;
    float w, h;  // inches in
    float fig_w, fig_h;
    vx::Box region;
  } cases[] = {
      {false, false, 6, 4, 432, 288, {90, 252, 522, 540}},
      {false, true, 6, 4, 605.88f, 403.92f, {3.06f, 194.04f, 608.94f, 597.96f}},
      {true, false, 6, 4, 432, 288, {162, 180, 450, 612}},
      {false, false, 20, 4, 605.88f, 121.176f, {3.06f, 335.412f, 608.94f, 456.588f}},
      {false, false, 0, 4, 605.88f, 288, {3.06f, 252, 608.94f, 540}},  // no width: all of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.landscape << c.maximize << " " << c.w);
    const vx::FittedFigure fit = vx::fit_figure({0, 0, 612, 792}, c.landscape, c.maximize, c.w, c.h);
    EXPECT_NEAR(fit.width, c.fig_w, 1e-3);
    EXPECT_NEAR(fit.height, c.fig_h, 1e-3);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(fit.region[i], c.region[i], 1e-3) << i;
  }
}

TEST(PageFrame, TransformPutsRasterPointsOnThePage) {
  vx::PageFrame frame;
  frame.region = {100, 200, 400, 600};
  frame.rasters = 144;  // two raster units a point
  const struct {
    bool landscape;
    double x, y;          // raster units
    double page_x, page_y;  // points
  } cases[] = {
      {false, 0, 0, 100, 200},
      {false, 20, 40, 110, 220},
      {true, 0, 0, 400, 200},    // the figure's origin at the region's lower right
      {true, 20, 40, 380, 210},  // its x runs up the page, its y leftward
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.landscape << " " << c.x << " " << c.y);
    frame.landscape = c.landscape;
    const vx::Affine m = vx::page_transform(frame);
    EXPECT_NEAR(m.a * c.x + m.c * c.y + m.e, c.page_x, 1e-9);
    EXPECT_NEAR(m.b * c.x + m.d * c.y + m.f, c.page_y, 1e-9);
  }
}

TEST(PageFrame, ClipIsThePlotRegionInsideTheFigureRegionUnlessClippedToTheFigure) {
  vx::PageFrame frame;
  frame.region = {0, 0, 72, 144};  // 1 by 2 inches upright
  frame.rasters = 100;
  vx::ClipSettings clip;
  clip.figure = {0.5f, 0, 1, 0.5f};  // the lower right quarter: 50..100 by 0..100
  clip.plot = {0.2f, 0.1f, 0.6f, 0.9f};
  const struct {
    bool landscape;
    float clip_to_figure;
    std::array<double, 4> want;
  } cases[] = {
      {false, 0, {60, 10, 80, 90}},
      {false, 0.5f, {60, 10, 80, 90}},  // only above one half is the figure chosen
      {false, 1, {50, 0, 100, 100}},
      {true, 1, {100, 0, 200, 50}},  // turned: the figure is 2 by 1 inches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.landscape << " " << c.clip_to_figure);
    frame.landscape = c.landscape;
    clip.clip_to_figure = c.clip_to_figure;
    const auto box = vx::clip_box(frame, clip);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], c.want[i], 1e-4) << i;
  }
}

}  // namespace
