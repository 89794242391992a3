/*
 * Moves bytes over descriptors despite signals, short transfers and non-blocking ends. Reads loop
 * in my_read for one result or in read_pieces for a whole count; writes meet in write_rest, which
 * write_all enters after making the first call itself. After a failure, reads and, by default,
 * writes reach again() through read_again or write_again, and it decides whether to retry, wait in
 * poll or give up.
 */
#include "core/pipe.h"

#include <poll.h>
#include <sys/uio.h>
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
    // For n = 10000, full reads ask for 4096, 4096 and 1808 bytes; after a short one the next call
    // starts at p + done and asks for what is left.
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
  std::size_t done = 0;
  WriteRules pieces;
  pieces.piece = kPipeChunk;
  return write_all(fd, buf, static_cast<std::size_t>(n), done, pieces) == 0 ? n : -1;
}

int write_all(int fd, const void* data, std::size_t n, std::size_t& done, const WriteRules& rules) {
  done = 0;
  if (n == 0) return 0;
  const std::size_t want = rules.piece != 0 && n > rules.piece ? rules.piece : n;
  const ssize_t w = ::write(fd, data, want);
  return write_rest(fd, data, n, static_cast<long>(w), done, rules);
}

int write_rest(int fd, const void* data, std::size_t n, long written, std::size_t& done,
               const WriteRules& rules) {
  const auto* p = static_cast<const char*>(data);
  done = 0;
  // errno is copied here, before the again rule or before_next can change it.
  int error = written < 0 ? errno : 0;
  for (;;) {
    if (written < 0) {
      if (!rules.again(fd, error)) return error;
    } else {
      done += static_cast<std::size_t>(written);
      if (done >= n) return 0;
      // A call that takes nothing makes no progress, so going on could loop forever.
      if (written == 0) return ENOSPC;
    }
    if (rules.before_next != nullptr) rules.before_next();
    const std::size_t left = n - done;
    const std::size_t want = rules.piece != 0 && left > rules.piece ? rules.piece : left;
    written = static_cast<long>(::write(fd, p + done, want));
    error = errno;
  }
}

void write_line(int fd, const char* text, std::size_t n) {
  char newline = '\n';
  struct iovec parts[2] = {{const_cast<char*>(text), n}, {&newline, 1}};
  ssize_t w;
  do w = ::writev(fd, parts, 2);
  while (w < 0 && write_again(fd, errno));
  if (w < 0) return;
  auto done = static_cast<std::size_t>(w);
  // The total is n + 1: with n = 5, a result of 6 took everything, 5 leaves only the newline, and
  // 3 leaves two text bytes to go before it.
  if (done > n) return;
  std::size_t more = 0;
  if (done < n) write_all(fd, text + done, n - done, more);
  write_all(fd, &newline, 1, more);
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
    // poll also returns for a hang-up or an error on fd; the repeated read or write then reports
    // it.
    if (::poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool write_again(int fd, int error) { return again(fd, error, POLLOUT); }
bool read_again(int fd, int error) { return again(fd, error, POLLIN); }

}  // namespace vx
