/*
 * Reads whole files into memory and writes whole buffers to a descriptor, carrying on after short
 * transfers and interrupting signals.
 */
#include "host/client/files.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vxhost {

bool read_whole(const std::string& path, std::string& bytes, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  std::string text;
  char piece[65536];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may change errno.
      why = std::strerror(errno);  // a folder, or the disk failed
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(piece, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Assigned only at end of file, so a failure leaves the caller's bytes unchanged.
  bytes = std::move(text);
  return true;
}

std::string cannot_read(const std::string& path, const std::string& why) {
  return "cannot read " + path + ": " + why;
}

WriteResult write_all(int fd, std::string_view bytes, WhenFull when_full) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + result.written, bytes.size() - result.written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && when_full == WhenFull::Wait) {
      // Whether poll reports room, times out after 100 ms or fails, the next write decides.
      struct pollfd p {fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) {
      // A write of 0 sets no errno; EIO keeps error nonzero.
      result.error = n < 0 ? errno : EIO;
      return result;
    }
    // With 4 of 10 bytes written, the next write sends 6 from offset 4.
    result.written += static_cast<std::size_t>(n);
  }
  return result;
}

}  // namespace vxhost
