/*
 * Prepares the process's descriptors and its SIGXFSZ action. settle_descriptors first fills closed
 * slots below 3, then marks the descriptors from 3 up close-on-exec, so the standard ones stay
 * open for child programs. The signal routines set their action through set_file_size_signal,
 * which can hand back the earlier one for a later restore.
 */
#include "core/startup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vx {

namespace {

constexpr int kFirstOther = 3;

// Only EBADF means closed; any other fcntl failure counts as open.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

void set_file_size_signal(void (*handler)(int), struct sigaction* saved = nullptr) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, saved);
}

void mark_close_on_exec(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

void settle_descriptors() {
  for (int fd = 0; fd < kFirstOther; ++fd) {
    if (is_open(fd)) continue;
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) continue;
    // open takes the lowest free descriptor, which is fd itself.
    if (null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  // The descriptors listed in /proc; without it, every possible one.
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
      char* end = nullptr;
      const long fd = std::strtol(e->d_name, &end, 10);
      // Entries such as "." hold no number, and own is skipped because closedir closes it.
      if (end == e->d_name || *end != '\0' || fd < kFirstOther || fd == own) continue;
      mark_close_on_exec(static_cast<int>(fd));
    }
    ::closedir(dir);
    return;
  }
  const long limit = ::sysconf(_SC_OPEN_MAX);
  // A limit of 1024 scans 3 to 1023; an unknown or larger one than 65536 ends the scan at 65535.
  const long last = limit > 0 && limit < 65536 ? limit : 65536;
  for (long fd = kFirstOther; fd < last; ++fd) {
    if (is_open(static_cast<int>(fd))) mark_close_on_exec(static_cast<int>(fd));
  }
}

void ignore_file_size_signal() { set_file_size_signal(SIG_IGN); }

DefaultSignalsForChild::DefaultSignalsForChild() { set_file_size_signal(SIG_DFL, &saved_); }

DefaultSignalsForChild::~DefaultSignalsForChild() { sigaction(SIGXFSZ, &saved_, nullptr); }

}  // namespace vx
