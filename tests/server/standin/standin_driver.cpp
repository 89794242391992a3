// The driver with one more method, the stand-in back-end, registered the way
// every back-end is: one line of the table of methods.
#include "server/backends.h"
#include "server/driver.h"
#include "tests/server/standin/standin_device.h"

namespace {

constexpr auto kMethods = vx::backends_with({
    {"standin", vxtest::standin_device},
});
static_assert(vx::methods_well_formed(kMethods));

}  // namespace

int main(int argc, char** argv) { return vx::driver_main(argc, argv, kMethods, "stand-in"); }
