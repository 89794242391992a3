/*
 * Turns each drawing call into text, gathered in one string and appended to standin.log at
 * wrap-up. Lines, segments, points and text are noted as requests and then passed to the shared
 * algorithms, which call back seek, line and character on the same object, so a request stands in
 * the log just before its primitives. An image is followed by its runs, while polygons, brushing
 * and spinning stop at the request. A single static object serves every replay, so its text must
 * be emptied by wrap_up or abandon before the next one.
 */
#include "tests/server/standin/standin_device.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/bgrp.h"
#include "graphics/draw.h"
#include "graphics/image_runs.h"
#include "records/entries.h"

namespace vxtest {

namespace {

using namespace vx;

// %g keeps six significant digits and drops trailing zeros, so 0.1f, which is not exactly 0.1 once
// widened, still prints as "0.1" and the tests can compare whole lines.
std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Rounding to whole device units hides the last-digit error of the mapping: 359.99997 is logged as
// 360.
std::string device_point(DevicePoint p) {
  return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

// Stops at n or at the end of the shorter span, whichever comes first.
std::string user_points(std::span<const float> x, std::span<const float> y, int n) {
  std::string s;
  for (int i = 0; i < n && static_cast<std::size_t>(i) < x.size() && static_cast<std::size_t>(i) < y.size(); ++i) {
    s += " " + number(x[static_cast<std::size_t>(i)]) + "," + number(y[static_cast<std::size_t>(i)]);
  }
  return s;
}

class StandInDevice final : public Device {
 public:
  // Clipped like a printer, silent, in the wider precision.
  DevicePolicy policy() const override { return {.clips = true, .reports = false, .precision = Precision::Wide}; }

  void seek(DevicePoint p) override { note("seek " + device_point(p)); }
  void line(DevicePoint p) override { note("line " + device_point(p)); }
  void character(char c, float angle) override { note(std::string("character ") + c + " " + number(angle)); }
  void flush() override {}

  // The shared algorithms where graphics/ has one; the request itself first.
  void lines(const PathView& p) override {
    note("lines" + user_points(p.x, p.y, p.n));
    draw_polyline(*this, p);
  }
  void segments(const SegmentsView& s) override {
    std::string ends;
    for (int k = 0; k < s.n && static_cast<std::size_t>(k) < s.x1.size(); ++k) {
      const auto i = static_cast<std::size_t>(k);
      ends += " " + number(s.x1[i]) + "," + number(s.y1[i]) + "-" + number(s.x2[i]) + "," + number(s.y2[i]);
    }
    note("segments" + ends);
    draw_segments(*this, s);
  }
  void points(const PathView& p) override {
    note("points" + user_points(p.x, p.y, p.n) + " char " + number(bgrp(bg_plot_char)));
    mark_points(*this, p);
  }
  void polygon(const PathView& p) override { note("polygon" + user_points(p.x, p.y, p.n)); }
  void text(const TextView& t) override {
    note("text \"" + std::string(t.text, static_cast<std::size_t>(t.n)) + "\" at " + number(t.x) + "," +
         number(t.y) + " adj " + number(t.adj));
    place_text(*this, t);
  }
  void image(const ImageView& im) override {
    std::string values;
    for (float v : im.z) values += " " + number(v);
    note("image " + std::to_string(im.nx) + "x" + std::to_string(im.ny) + values + " range " + number(im.zlow) +
         ".." + number(im.zhigh));
    const ImageCells cells = image_cells(im.nx, im.ny, im.nz, im.x.size(), im.y.size(), im.z.size());
    // Eight levels: in the range 1 to 4 the values 1, 2, 3, 4 give levels 1, 3, 5, 7, so each cell
    // of the test image is a run of its own.
    const ImageRange range = image_range(im.zlow, im.zhigh, 8);
    for_each_image_run(im.z, cells, range, im.missing, [this](const ImageRun& r) {
      note("run row " + std::to_string(r.row) + " cells " + std::to_string(r.first) + ".." +
           std::to_string(r.last) + " level " + std::to_string(r.level));
    });
  }
  void brush(BrushEntry& e, int mode) override {
    note("brush " + std::to_string(*e.nr) + "x" + std::to_string(*e.nc) + " mode " + std::to_string(mode));
  }
  void spin(SpinEntry& e, int mode) override {
    note("spin " + std::to_string(*e.nr) + "x" + std::to_string(*e.nc) + " axis " +
         std::string(1, static_cast<char>(*e.axis)) + " mode " + std::to_string(mode));
  }

  void change_parameters(std::span<const float> pairs, int n) override {
    // The base class goes first because the note reads the line type back: for the pair 8=3 it
    // must already say "line type 3".
    Device::change_parameters(pairs, n);
    note("parameters" + pairs_of(pairs, n) + " line type " + number(bgrp(bg_line_type)));
  }
  bool begin_page(std::span<const float> block) override {
    const bool begun = Device::begin_page(block);
    note("page " + std::to_string(block.size()) + " line type " + number(bgrp(bg_line_type)));
    return begun;
  }
  void wrap_up() override {
    note("wrap up");
    // Appending lets successive replays add up in one file. The text is cleared even if the file
    // cannot be opened.
    if (std::FILE* f = std::fopen("standin.log", "a")) {
      std::fputs(log_.c_str(), f);
      std::fclose(f);
    }
    log_.clear();
  }
  void abandon() override { log_.clear(); }

 private:
  static std::string pairs_of(std::span<const float> pairs, int n) {
    std::string s;
    // n counts floats, not pairs, and only whole pairs are written: with n = 5 the fifth value is
    // left out.
    for (int i = 0; i + 1 < n && static_cast<std::size_t>(i + 1) < pairs.size(); i += 2) {
      s += " " + number(pairs[static_cast<std::size_t>(i)]) + "=" + number(pairs[static_cast<std::size_t>(i + 1)]);
    }
    return s;
  }
  void note(const std::string& line) { log_ += line + "\n"; }

  std::string log_;
};

StandInDevice the_standin;

}  // namespace

vx::Device& standin_device() { return the_standin; }

}  // namespace vxtest
