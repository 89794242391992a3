#include "server/backends.h"

#include "core/registry.h"
#include "laserjet/device.h"
#include "postscript/device.h"

namespace vx {

namespace {

// Every name differs from the others in its first 3 and first 5 characters,
// the parts the option string and the environment match on, so the order
// does not matter.  The last three are known by name but cannot be printed.
constexpr Backend kBackends[] = {
    {"postscript", postscript_device, {.host_settings = true}},
    {"laserjet", laserjet_device},
    {"sun_rasterfile", nullptr},
    {"X10_screendump", nullptr},
    {"X11_screendump", nullptr},
};

}  // namespace

void install_driver_backends() { install_backends(kBackends); }

}  // namespace vx
