// A driver process set up as a host sets it up before a printgraph, with a
// few fonts and colour tables, in a scratch directory of its own; and the
// option string of a printgraph into a named file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/postscript_settings.h"
#include "host/client/client.h"
#include "support/driver_fixture.h"

namespace vxtest {

inline std::string int_body(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string real_body(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The settings the tests draw with: three fonts, black, red and blue, and
// a ramp of four image greys.
inline vxhost::PostScriptSettings test_settings() {
  vxhost::PostScriptSettings s;
  s.fonts = {"Helvetica", "Times-Roman", "Courier-Bold"};
  s.title = "PDF test";
  s.graphics_colours = {3, 3, {0, 0.8f, 0, 0, 0, 0, 0, 0, 0.8f}};
  s.image_colours = {4, 1, {0.9f, 0.6f, 0.3f, 0}};
  return s;
}

struct PrintgraphWords {
  int landscape = 0;
  int rasters = -1;
  int maximize = 0;
  int width_milli = 0, height_milli = 0;  // inches / 1000
  std::string command;
};

// A printgraph of method into file.
inline std::string printgraph_options(const std::string& method, const std::string& file,
                                      const PrintgraphWords& w = {}) {
  return std::to_string(w.landscape) + " 0 0 " + std::to_string(w.rasters) + " " +
         std::to_string(w.maximize) + " 0 " + std::to_string(w.width_milli) + " " +
         std::to_string(w.height_milli) + " " + method + " '" + w.command + "' '" + file + "' '' ''";
}

// A driver working in dir, initialised with the test settings.
inline std::unique_ptr<vxhost::Driver> start_driver(const std::string& dir, std::string& error,
                                                    const vxhost::PostScriptSettings& settings =
                                                        test_settings()) {
  vxhost::DriverOptions o = driver_options();
  o.working_dir = dir;
  auto d = std::make_unique<vxhost::Driver>(o);
  const float no_pause[4] = {0, 1, 24, -470};
  d->init_with(no_pause);
  if (!vxhost::send_postscript_settings(*d, settings, error)) return nullptr;
  return d;
}

// Append mode on ("z" "p" "l" "a" 1) or off.
inline char set_append(vxhost::Driver& d, bool on) {
  return d.ps_param('l', "a" + int_body(on ? 1 : 0));
}

}  // namespace vxtest
