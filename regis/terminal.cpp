#include "regis/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/diag.h"
#include "core/interrupt.h"

namespace vx {

void term_write_rest(const char* p, std::size_t n, long w) {
  for (;;) {
    if (w < 0) {
      // A terminal opened non-blocking that cannot take more is waited
      // for; the user's interrupt still ends the request meanwhile.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_ready(kTerminalOut, POLLOUT);
      } else if (errno != EINTR) {
        return;
      }
    } else {
      p += w;
      n -= static_cast<std::size_t>(w);
      if (n == 0) return;
    }
    check_interrupt();
    w = ::write(kTerminalOut, p, n);
  }
}

long term_read(int fd, char* buf, std::size_t n) {
  for (;;) {
    wait_ready(fd, POLLIN);
    const ssize_t r = ::read(fd, buf, n);
    // (A non-blocking terminal whose input another reader took first is
    // waited for again.)
    if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    check_interrupt();
    return static_cast<long>(r);
  }
}

long term_read_line(int fd, std::span<char> buf) {
  if (buf.empty()) return -1;
  const std::size_t room = buf.size() - 1;
  std::size_t kept = 0;
  bool any = false;
  for (;;) {
    char c = 0;
    if (term_read(fd, &c, 1) != 1) break;
    any = true;
    if (kept < room) buf[kept++] = c;
    if (c == '\n') break;
  }
  buf[kept] = '\0';
  return any ? static_cast<long>(kept) : -1;
}

char* TermText::grow(std::size_t extra) {
  const std::size_t need = size_ + extra;
  // A text too long for the memory left (a polygon of millions of
  // vertices) abandons the primitive before anything of it is written.
  guard_memory([&] {
    if (heap_.empty()) {
      heap_.resize(need < 2 * kInline ? 2 * kInline : need);
      std::memcpy(heap_.data(), inline_.data(), size_);
    } else if (need > heap_.size()) {
      heap_.resize(need < 2 * heap_.size() ? 2 * heap_.size() : need);
    }
  });
  return heap_.data() + size_;
}

void TermText::send() {
  const std::string_view text = view();
  size_ = 0;
  term_write(text);
}

}  // namespace vx
