#include "core/pipe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

long my_read(int fd, void* buf, long n) {
  for (;;) {
    const ssize_t r = ::read(fd, buf, static_cast<std::size_t>(n));
    if (r < 0 && read_again(fd, errno)) continue;
    return static_cast<long>(r);
  }
}

namespace {

// Reads up to n bytes in pieces; done receives the bytes that arrived.
// Returns n, or the result (0 or negative) of the read that came up short.
long read_pieces(int fd, char* p, long n, long& done) {
  done = 0;
  while (done < n) {
    const long want = n - done < kPipeChunk ? n - done : kPipeChunk;
    const ssize_t r = ::read(fd, p + done, static_cast<std::size_t>(want));
    if (r < 0 && read_again(fd, errno)) continue;
    if (r < 1) return static_cast<long>(r);
    done += r;
  }
  return n;
}

}  // namespace

long pread(int fd, void* buf, long n) {
  if (n < 1) return n;
  long done = 0;
  return read_pieces(fd, static_cast<char*>(buf), n, done);
}

long pread_count(int fd, void* buf, long n) {
  if (n < 1) return 0;
  long done = 0;
  read_pieces(fd, static_cast<char*>(buf), n, done);
  return done;
}

long pwrite(int fd, const void* buf, long n) {
  if (n < 1) return n;
  const auto* p = static_cast<const char*>(buf);
  long done = 0;
  while (done < n) {
    const long want = n - done < kPipeChunk ? n - done : kPipeChunk;
    const ssize_t w = ::write(fd, p + done, static_cast<std::size_t>(want));
    if (w < 0 && write_again(fd, errno)) continue;
    if (w < 1) return static_cast<long>(w);
    done += w;
  }
  return n;
}

namespace {

// Whether to try again after error, waiting for events first when fd is
// non-blocking and not ready.
bool again(int fd, int error, short events) {
  if (error == EINTR) return true;
  if (error != EAGAIN && error != EWOULDBLOCK) return false;
  struct pollfd p {};
  p.fd = fd;
  p.events = events;
  for (;;) {
    if (::poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool write_again(int fd, int error) { return again(fd, error, POLLOUT); }
bool read_again(int fd, int error) { return again(fd, error, POLLIN); }

}  // namespace vx
