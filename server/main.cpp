// vxregis: the graphics device driver.  The host starts it with its request
// pipe on descriptor 15 and its reply pipe on descriptor 16.
#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "core/interrupt.h"
#include "core/startup.h"
#include "server/command_loop.h"

namespace {

// A person asking for the version, not a host: the one argument --version
// and neither of the host's descriptors open.  A driver started by a host
// ignores its arguments.
bool version_asked(int argc, char** argv) {
  return argc == 2 && std::strcmp(argv[1], "--version") == 0 && ::fcntl(15, F_GETFD) == -1 &&
         ::fcntl(16, F_GETFD) == -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (version_asked(argc, argv)) {
    std::printf("vxregis %s\n", VX_VERSION);
    return 0;
  }
  vx::settle_descriptors();
  vx::init_signals();
  vx::command_loop();
  return 0;
}
