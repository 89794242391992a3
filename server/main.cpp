// vxregis: the graphics device driver.  The host starts it with its request
// pipe on descriptor 15 and its reply pipe on descriptor 16.
#include "server/backends.h"
#include "server/driver.h"

int main(int argc, char** argv) { return vx::driver_main(argc, argv, vx::kBackends, VX_VERSION); }
