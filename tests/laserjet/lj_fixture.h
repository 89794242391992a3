// A LaserJet page set up in-process: a block whose device surface is the
// usable page in dots, so that device (x, y) lands on dot (x, page_height - y).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "core/bgrp.h"
#include "host/formats/pcl_reader.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"
#include "laserjet/raster.h"
#include "printer/params.h"
#include "support/driver_fixture.h"

namespace vxtest {

// Usable page sizes in dots (letter paper).
struct PageDots {
  int width, height;
};
inline PageDots letter_dots(int rasters, bool landscape) {
  const vx::PageGeometry g = vx::page_geometry(2, landscape);
  const double s = rasters / 300.0;
  return {vx::lj_round((g.width - g.offset) * s), vx::lj_round((g.height - g.top) * s)};
}

// Forget everything a previous page left in the back-end's state.
inline void reset_laserjet() {
  vx::lj_drop_page();
  vx::lj.out.close();
  vx::lj.nothing_drawn = 1;
  vx::lj.last_line_type = 0.0f;
  vx::lj.colour = 1.0f;
  vx::lj_set_line_type(0);
  vx::lj.rect_stage = 0;
  vx::lj.shade_level = -1.0f;
}

class LaserJetPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_dir();
    reset_laserjet();
    saved_printer_ = *vx::g_printer;
    saved_block_ = vx::g_bgrp;
    *vx::g_printer = vx::CurrentPrinterParameters{};
    vx::g_printer->print = 0;
    vx::g_printer->maximize = 1;
    vx::g_printer->file = path();
  }
  void TearDown() override {
    reset_laserjet();
    *vx::g_printer = saved_printer_;
    vx::g_bgrp = saved_block_;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string path() const { return dir_ + "/out.lj"; }

  // The block that maps device units one to one onto dots.
  std::array<float, vx::kBgrpSize> block(int rasters, bool landscape) const {
    const PageDots p = letter_dots(rasters, landscape);
    std::array<float, vx::kBgrpSize> b{};
    auto set = [&b](int i, float v) { b[static_cast<std::size_t>(i - 1)] = v; };
    set(vx::bg_line_type, 1);
    set(vx::bg_colour, 1);
    set(vx::bg_cex, 1);
    set(vx::bg_cex_base, 1);
    set(vx::bg_char_height_dev, 15);
    set(vx::bg_char_height_in, 0.15f);
    set(vx::bg_dev_xmax, static_cast<float>(p.width));
    set(vx::bg_dev_ymax, static_cast<float>(p.height));
    set(vx::bg_raster_x, 0.01f);
    set(vx::bg_raster_y, 0.01f);
    set(vx::bg_clip_xmax, static_cast<float>(p.width));
    set(vx::bg_clip_ymax, static_cast<float>(p.height));
    set(vx::bg_x_scale, 1);
    set(vx::bg_y_scale, 1);
    set(vx::bg_plot_char, 79);
    set(vx::bg_x_inches_per_unit, 0.01f);
    set(vx::bg_y_inches_per_unit, 0.01f);
    return b;
  }

  // Start a page; the printer settings are those of g_printer plus these.
  void start(int rasters = 75, bool landscape = false) {
    vx::g_printer->rasters = rasters;
    vx::g_printer->landscape = landscape ? 1 : 0;
    const auto b = block(rasters, landscape);
    ASSERT_EQ(vx::hplj_init(b), 1);
  }

  // Wrap the page up and read the file back.
  vxhost::PclPage finish() {
    vx::hplj_zflshz();
    vx::hplj_zwrapz();
    return decode(read_file(path()));
  }

  static vxhost::PclPage decode(const std::string& bytes) {
    vxhost::PclPage page;
    std::string error;
    EXPECT_TRUE(vxhost::decode_pcl(bytes, page, error)) << error;
    return page;
  }

  // Device point of a dot when the block above is in force.
  static float dev_y(int y) { return static_cast<float>(vx::lj.page_height - y); }

  std::string dir_;
  vx::CurrentPrinterParameters saved_printer_;
  std::array<float, vx::kBgrpSize> saved_block_{};
};

}  // namespace vxtest
