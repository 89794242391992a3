#include "regis/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/diag.h"
#include "core/interrupt.h"
#include "core/pipe.h"

namespace vx {

namespace {

// A terminal opened non-blocking that cannot take more is waited for; the
// user's interrupt still ends the request meanwhile, and before every
// further write.
bool terminal_again(int fd, int error) {
  if (error == EAGAIN || error == EWOULDBLOCK) {
    wait_ready(fd, POLLOUT);
    return true;
  }
  return error == EINTR;
}

constexpr WriteRules kTerminalRules{terminal_again, check_interrupt, 0};

}  // namespace

void term_write_rest(const char* p, std::size_t n, long w) {
  std::size_t done = 0;
  write_rest(kTerminalOut, p, n, w, done, kTerminalRules);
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
