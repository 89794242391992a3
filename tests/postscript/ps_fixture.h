// In-process fixture for the PostScript back-end: a scratch directory as the
// working directory, fresh printer settings and a block in which device
// units, user units and raster units coincide.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>

#include "core/bgrp.h"
#include "postscript/backend.h"
#include "postscript/device.h"
#include "postscript/postscript.h"
#include "printer/params.h"
#include "support/driver_fixture.h"

namespace vxtest {

inline void reset_context(vx::PsContext& c) { c = vx::PsContext{}; }

class PsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    dir_ = scratch_dir();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    vx::postscript_device().reset();
    *vx::g_printer = vx::CurrentPrinterParameters{};
    vx::reset_ps_par();
    vx::ps_par.region = {0, 0, 612, 792};
    vx::ps_par.rasters = 100;
    vx::ps_par.prolog = {"/PVer 1 def"};
    vx::ps_par.n_prolog = 1;
    vx::g_bgrp.fill(0.0f);
    // A 600 x 400 device of 0.01 inch units: a 6 x 4 inch figure that fits
    // the page unchanged, so at 100 rasters per inch raster = device = user.
    vx::bgrp(vx::bg_dev_xmax) = 600;
    vx::bgrp(vx::bg_dev_ymax) = 400;
    vx::bgrp(vx::bg_raster_x) = 0.01f;
    vx::bgrp(vx::bg_raster_y) = 0.01f;
    vx::bgrp(vx::bg_x_scale) = 1;
    vx::bgrp(vx::bg_y_scale) = 1;
    vx::bgrp(vx::bg_line_type) = 1;
    vx::bgrp(vx::bg_colour) = 1;
    vx::bgrp(vx::bg_cex) = 1;
    vx::bgrp(vx::bg_cex_base) = 1;
    vx::bgrp(vx::bg_plot_char) = 79;
    vx::bgrp(vx::bg_char_height_dev) = 15;
    vx::bgrp(vx::bg_char_width_in) = 0.09f;
    vx::bgrp(vx::bg_char_height_in) = 0.15f;
    vx::bgrp(vx::bg_x_inches_per_unit) = 0.01f;
    vx::bgrp(vx::bg_y_inches_per_unit) = 0.01f;
    vx::bgrp(vx::bg_plot_x2) = 1;
    vx::bgrp(vx::bg_plot_y2) = 1;
    vx::bgrp(vx::bg_fig_x2) = 1;
    vx::bgrp(vx::bg_fig_y2) = 1;
    vx::bgrp(vx::bg_font) = 1;
    vx::g_printer->file = dir_ + "/out.ps";
    ::testing::internal::CaptureStderr();
    capturing_ = true;
  }

  void TearDown() override {
    if (capturing_) ::testing::internal::GetCapturedStderr();
    vx::postscript_device().reset();
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
  }

  // Begin a frame with the current block as its snapshot.
  int frame() {
    const std::array<float, vx::kBgrpSize> snapshot = vx::g_bgrp;
    return vx::ps_init(snapshot);
  }

  // Everything written to the document so far (an appended document is
  // written beside its old file until it is complete).
  std::string text() {
    vx::ps_out().flush();
    const vx::PsContext& doc = vx::ps_context();
    return read_file(doc.replacement.empty() ? doc.file_name : doc.replacement);
  }

  // The page body written since mark().
  void mark() { mark_ = text().size(); }
  std::string since_mark() { return text().substr(mark_); }

  // Flush, wrap up and return the finished file.
  std::string finish() {
    vx::ps_zflshz();
    vx::ps_zwrapz();
    return read_file(vx::ps_context().file_name);
  }

  // Standard error since the test began (or since the last call).
  std::string messages() {
    if (!capturing_) return {};
    std::string text = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    return text;
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::string old_cwd_;
  std::size_t mark_ = 0;
  bool capturing_ = false;
};

// Lines of text from the first line starting with `from` (empty when absent).
inline std::string from_line(const std::string& doc, const std::string& from) {
  const std::size_t at = doc.rfind("\n" + from, std::string::npos);
  return at == std::string::npos ? std::string() : doc.substr(at + 1);
}

}  // namespace vxtest
