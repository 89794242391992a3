// Documents made with our own prolog render without error, and the marks
// land where the page body puts them, inside the clip region only.
#include <cmath>
#include <string>
#include <vector>

#include "postscript/device.h"
#include "postscript/ps_fixture.h"
#include "postscript/render.h"

namespace {

using vxtest::PsTest;

class PsRender : public PsTest {
 protected:
  void SetUp() override {
    if (!vxtest::have_ghostscript()) GTEST_SKIP() << "gs is not installed";
    PsTest::SetUp();
    vx::ps_par.prolog = vxtest::prolog_lines();
    vx::ps_par.n_prolog = static_cast<int>(vx::ps_par.prolog.size());
    vx::ps_par.fonts = {"Helvetica", "Times-Roman"};
    vx::ps_par.n_fonts = 2;
    vx::ps_par.gcolors = {0, 0.8f, 0, 0, 0, 0, 0, 0, 0.8f};  // black, red, blue
    vx::ps_par.n_gcolors = 3;
    vx::ps_par.gcolor_size = 3;
    vx::ps_par.icolors = {0.9f, 0.6f, 0.3f, 0};
    vx::ps_par.n_icolors = 4;
    vx::ps_par.icolor_size = 1;
    // Plot region: the middle 80 % of the figure, which is clipped to.
    vx::bgrp(vx::bg_plot_x1) = 0.1f;
    vx::bgrp(vx::bg_plot_x2) = 0.9f;
    vx::bgrp(vx::bg_plot_y1) = 0.1f;
    vx::bgrp(vx::bg_plot_y2) = 0.9f;
  }

  // Page point of a raster point of the fitted figure.
  std::pair<double, double> page_point(double X, double Y) const {
    const auto& r = vx::ps.region;
    const double k = 72.0 / 100.0;
    if (vx::g_printer->landscape) return {r[2] - Y * k, r[1] + X * k};
    return {r[0] + X * k, r[1] + Y * k};
  }

  void draw_sample() {
    const std::vector<float> px = {80, 500, 500}, py = {80, 80, 320};
    vx::ps_zlinsz(px, py, 3);
    const std::vector<float> across_x = {0, 600}, across_y = {200, 200};
    vx::ps_zlinsz(across_x, across_y, 2);  // leaves the plot region at both ends
    const std::vector<float> d = {8, 2, 10, 2};  // dashed red from now on
    vx::postscript_device().change_parameters(d, 4);
    const std::vector<float> rx = {100, 100, 200, 200, 100}, ry = {100, 150, 150, 100, 100};
    vx::ps_zlinsz(rx, ry, 5);
    vx::ps_zpolyz(std::vector<float>{300, 350, 325}, std::vector<float>{100, 100, 150}, 3);
    const std::vector<float> s0 = {400}, s1 = {450}, t0 = {250}, t1 = {300};
    vx::postscript_device().segments({s0, t0, s1, t1, 1});
    const std::vector<float> ptx = {150, 160, 170}, pty = {250, 250, 250};
    vx::ps_zpntsz(ptx, pty, 3);
    const std::vector<float> star = {15, 42, 8, 1, 79, 2};
    vx::postscript_device().change_parameters(star, 6);
    vx::ps_zpntsz(ptx, std::vector<float>{270, 270, 270}, 3);
    vx::ps_ztextz(300, 300, "Fit (x)", 7, 0.5f);
    const std::vector<float> ix = {420, 440, 460}, iy = {100, 120, 140}, iz = {0, 1, 2, -9};
    float lo = 0, hi = 2;
    vx::ps_zimagz(ix, iy, iz, 3, 3, 4, lo, hi, -9);
    vx::ps_zflshz();
    vx::ps_zwrapz();
  }

  void expect_clean_render(const vxtest::GreyPage& page) {
    EXPECT_EQ(page.status, 0) << page.log;
    EXPECT_EQ(page.log.find("Error"), std::string::npos) << page.log;
    ASSERT_EQ(page.width, 612);
    ASSERT_EQ(page.height, 792);
  }

  // No dark pixel outside the clip box (raster units), give or take 2 points.
  void expect_nothing_outside(const vxtest::GreyPage& page, double x0, double y0, double x1,
                              double y1) {
    const auto a = page_point(x0, y0), b = page_point(x1, y1);
    const double left = std::min(a.first, b.first) - 2, right = std::max(a.first, b.first) + 2;
    const double bottom = std::min(a.second, b.second) - 2, top = std::max(a.second, b.second) + 2;
    int stray = 0;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        const double ptx = x + 0.5, pty = page.height - 1 - y + 0.5;
        const bool inside = ptx >= left && ptx <= right && pty >= bottom && pty <= top;
        if (!inside && page.at(x, y) < 200) ++stray;
      }
    }
    EXPECT_EQ(stray, 0);
  }
};

TEST_F(PsRender, PortraitPageMarksLandInsideThePlotRegion) {
  ASSERT_EQ(frame(), 1);
  draw_sample();
  const vxtest::GreyPage page = vxtest::render_page(path("out.ps"), dir_);
  expect_clean_render(page);
  for (const auto& [X, Y] : std::vector<std::pair<double, double>>{{80, 80}, {500, 80}, {500, 320}}) {
    const auto p = page_point(X, Y);
    EXPECT_LT(page.darkest_near(p.first, p.second, 2), 100) << X << "," << Y;
  }
  // The crossing line shows inside the plot region only.
  const auto inside = page_point(300, 200), outside = page_point(20, 200);
  EXPECT_LT(page.darkest_near(inside.first, inside.second, 1), 100);
  EXPECT_EQ(page.darkest_near(outside.first, outside.second, 3), 255);
  // The filled triangle and the image are painted.
  const auto tri = page_point(325, 115);
  EXPECT_LT(page.darkest_near(tri.first, tri.second, 0), 240);
  const auto img = page_point(450, 110);  // index 3 of 4: grey 0.3
  EXPECT_NEAR(page.darkest_near(img.first, img.second, 0), 0.3 * 255, 20);
  expect_nothing_outside(page, 60, 40, 540, 360);
}

TEST_F(PsRender, LandscapeAndFigureClipping) {
  vx::g_printer->landscape = 1;
  vx::bgrp(vx::bg_clip_to_figure) = 1;  // clip to the figure region: the whole device
  vx::bgrp(vx::bg_fig_x1) = 0.05f;
  ASSERT_EQ(frame(), 1);
  draw_sample();
  const vxtest::GreyPage page = vxtest::render_page(path("out.ps"), dir_);
  expect_clean_render(page);
  const auto vertex = page_point(500, 320);
  EXPECT_LT(page.darkest_near(vertex.first, vertex.second, 2), 100);
  const auto left_end = page_point(40, 200);  // inside the figure region now
  EXPECT_LT(page.darkest_near(left_end.first, left_end.second, 1), 100);
  const auto cut = page_point(20, 200);  // left of 5 % of the width
  EXPECT_EQ(page.darkest_near(cut.first, cut.second, 2), 255);
  expect_nothing_outside(page, 30, 0, 600, 400);
}

// A polygon of more vertices than the path limit is filled whole: its path
// is not cut, as a polyline's is, since the pieces of a cut outline fill
// nothing of the shape (its first part was stroked, not filled).
TEST_F(PsRender, APolygonPastThePathLimitIsFilledWhole) {
  vx::ps_par.path_limit = 750;  // the host's default
  ASSERT_EQ(frame(), 1);
  // A disc of 2000 vertices (over 900 distinct raster points), centre
  // (300, 200), radius 150.
  std::vector<float> x, y;
  for (int k = 0; k < 2000; ++k) {
    const double a = 2 * 3.14159265358979 * k / 2000;
    x.push_back(static_cast<float>(300 + 150 * std::cos(a)));
    y.push_back(static_cast<float>(200 + 150 * std::sin(a)));
  }
  vx::ps_zpolyz(x, y, static_cast<int>(x.size()));
  vx::ps_zflshz();
  vx::ps_zwrapz();
  EXPECT_EQ(vxtest::read_file(path("out.ps")).find("limitcheck"), std::string::npos);
  const vxtest::GreyPage page = vxtest::render_page(path("out.ps"), dir_);
  expect_clean_render(page);
  // Points inside the disc in every quarter, the first vertices' among them.
  for (const auto& [X, Y] : std::vector<std::pair<double, double>>{{420, 210}, {300, 310}, {180, 190}, {300, 90}}) {
    const auto p = page_point(X, Y);
    EXPECT_LT(page.darkest_near(p.first, p.second, 0), 100) << X << "," << Y;
  }
}

TEST_F(PsRender, OneFileDocumentOfTwoPagesAtLevel2) {
  vx::ps_par.dsc_level = 200;
  vx::g_printer->onefile = 1;
  vx::g_printer->eject_op = 1;
  ASSERT_EQ(frame(), 1);
  draw_sample();
  ASSERT_EQ(frame(), 1);
  vx::g_printer->eject_op = 0;
  vx::bgrp(vx::bg_plot_char) = 46;  // dots
  const std::vector<float> x = {300}, y = {200};
  vx::ps_zpntsz(x, y, 1);
  vx::ps_zflshz();
  vx::ps_zwrapz();
  const std::string doc = vxtest::read_file(path("out.ps"));
  EXPECT_NE(doc.find("%%Pages: 2\n"), std::string::npos);
  const vxtest::GreyPage page = vxtest::render_page(path("out.ps"), dir_);
  expect_clean_render(page);
}

}  // namespace
