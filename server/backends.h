// The printgraph methods this program knows: one line a method.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "core/registry.h"
#include "laserjet/device.h"
#include "pdf/device.h"
#include "postscript/device.h"
#include "svg/device.h"

namespace vx {

// Every name differs from the others in its first 3 and first 5 characters,
// the parts the option string and the environment match on, so the order
// does not matter to a look-up; it is the order the methods are listed in,
// and the first is the default.  The last three are known by name but
// cannot be printed; of those, only the first is suggested by the
// environment's message.
inline constexpr Backend kBackends[] = {
    {"postscript", postscript_device, true, {.host_settings = true}},
    {"laserjet", laserjet_device},
    {"pdf", pdf_device, true, {.host_settings = true}},
    {"svg", svg_device, true, {.host_settings = true}},
    {"sun_rasterfile", nullptr},
    {"X10_screendump", nullptr, false},
    {"X11_screendump", nullptr, false},
};
static_assert(methods_well_formed(kBackends), "method names must differ in their first 3 and first 5 characters");

// This program's methods followed by more: the table of a program built
// with methods of its own (the tests' stand-in).  Check the result with
// methods_well_formed where it is declared.
template <std::size_t N>
constexpr std::array<Backend, std::size(kBackends) + N> backends_with(const Backend (&more)[N]) {
  std::array<Backend, std::size(kBackends) + N> table{};
  std::size_t i = 0;
  for (const Backend& b : kBackends) table[i++] = b;
  for (const Backend& b : more) table[i++] = b;
  return table;
}

// Installs kBackends in the registry (core/registry.h).
void install_driver_backends();

}  // namespace vx
