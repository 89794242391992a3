/*
 * Installs the printgraph methods, then takes one of two paths. A query typed by a person is
 * answered on standard output and the call returns; otherwise the process is set up and the
 * command loop runs until its input ends. The methods go in first because the loop prints with
 * what the registry holds.
 */
#include "server/driver.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "core/interrupt.h"
#include "core/startup.h"
#include "server/command_loop.h"

namespace vx {

namespace {

// A person asking, not a host: the one argument word (or its short form)
// and neither of the host's descriptors open.  A driver started by a host
// ignores its arguments.
bool person_asks(int argc, char** argv, const char* word, const char* short_form = nullptr) {
  if (argc != 2) return false;
  const bool named =
      std::strcmp(argv[1], word) == 0 || (short_form != nullptr && std::strcmp(argv[1], short_form) == 0);
  // F_GETFD gives -1 on a closed descriptor; with either one open the word is ignored and
  // driver_main goes on to the command loop.
  return named && ::fcntl(15, F_GETFD) == -1 && ::fcntl(16, F_GETFD) == -1;
}

constexpr const char* kHelp =
    "usage: vxregis [--version | --help | --methods]\n"
    "vxregis is the graphics driver of TALVEX: the host starts it with its requests on\n"
    "descriptor 15 and reads its replies on descriptor 16, and it draws on the terminal\n"
    "on standard error.  To drive it by hand, use vxhost (vxhost run SCRIPT, vxhost demo).\n"
    "--methods lists the printgraph methods it can print, one a line, the default first.\n"
    "See vxregis(1) and vxhost(1).\n";

}  // namespace

int driver_main(int argc, char** argv, std::span<const Backend> methods, const char* version) {
  install_backends(methods);
  if (person_asks(argc, argv, "--version")) {
    std::printf("vxregis %s\n", version);
    return 0;
  }
  if (person_asks(argc, argv, "--help", "-h")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (person_asks(argc, argv, "--methods")) {
    for (const Backend& b : methods) {
      // An entry without a device is left out, as print_with refuses to print with such a method.
      if (b.device != nullptr) std::printf("%s\n", b.name);
    }
    // Buffered output may fail only when flushed, so the exit status waits for the flush.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  settle_descriptors();
  ignore_file_size_signal();
  init_signals();
  command_loop();
  return 0;
}

}  // namespace vx
