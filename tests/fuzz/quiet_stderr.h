// Standard error sent to /dev/null while a parser runs, so the messages it
// writes for bad input do not flood the fuzzer's output; sanitizer reports
// keep going to the original standard error.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* fd);

namespace vxfuzz {

struct QuietFds {
  int null_fd = -1;
  int stderr_fd = -1;
};

inline QuietFds g_quiet;

inline void quiet_setup() {
  if (g_quiet.null_fd >= 0) return;
  g_quiet.null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  g_quiet.stderr_fd = ::fcntl(2, F_DUPFD_CLOEXEC, 100);
  if (g_quiet.null_fd < 0 || g_quiet.stderr_fd < 0) std::abort();
  if (__sanitizer_set_report_fd != nullptr)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(g_quiet.stderr_fd)));
}

class QuietStderr {
 public:
  QuietStderr() {
    quiet_setup();
    ::dup2(g_quiet.null_fd, 2);
  }
  ~QuietStderr() { ::dup2(g_quiet.stderr_fd, 2); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

}  // namespace vxfuzz
