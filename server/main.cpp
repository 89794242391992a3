// vxregis: the graphics device driver.  The host starts it with its request
// pipe on descriptor 15 and its reply pipe on descriptor 16.
#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "core/interrupt.h"
#include "core/startup.h"
#include "server/command_loop.h"

namespace {

// A person asking, not a host: the one argument word (or its short form)
// and neither of the host's descriptors open.  A driver started by a host
// ignores its arguments.
bool person_asks(int argc, char** argv, const char* word, const char* short_form = nullptr) {
  if (argc != 2) return false;
  const bool named =
      std::strcmp(argv[1], word) == 0 || (short_form != nullptr && std::strcmp(argv[1], short_form) == 0);
  return named && ::fcntl(15, F_GETFD) == -1 && ::fcntl(16, F_GETFD) == -1;
}

constexpr const char* kHelp =
    "usage: vxregis [--version | --help]\n"
    "vxregis is the graphics driver of TALVEX: the host starts it with its requests on\n"
    "descriptor 15 and reads its replies on descriptor 16, and it draws on the terminal\n"
    "on standard error.  To drive it by hand, use vxhost (vxhost run SCRIPT, vxhost demo).\n"
    "See vxregis(1) and vxhost(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (person_asks(argc, argv, "--version")) {
    std::printf("vxregis %s\n", VX_VERSION);
    return 0;
  }
  if (person_asks(argc, argv, "--help", "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  vx::settle_descriptors();
  vx::ignore_file_size_signal();
  vx::init_signals();
  vx::command_loop();
  return 0;
}
