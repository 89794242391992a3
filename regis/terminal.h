// The terminal writer.  Every primitive builds its whole text in one
// TermText and sends it with one write call on standard error, so output is
// never held back inside the driver and a vector costs one system call.
#pragma once

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/interrupt.h"

namespace vx {

// The terminal: ReGIS and ANSI output go to standard error, input comes from
// standard input.
inline constexpr int kTerminalOut = 2;
inline constexpr int kTerminalIn = 0;

// The rest of a text whose first write came back short, failed or was
// broken off by a signal.  A terminal opened non-blocking that is full is
// waited for until it takes the rest.
void term_write_rest(const char* p, std::size_t n, long written);

// Writes text to the terminal, retrying partial writes and EINTR and
// waiting out a full non-blocking terminal, so no byte is lost.  A pending
// interrupt ends the request after each write (write errors are not checked).
// Inline: a vector is one short text, and the whole of it in one call is the
// usual case.
inline void term_write(std::string_view text) {
  if (!text.empty()) {
    const ssize_t w = ::write(kTerminalOut, text.data(), text.size());
    if (static_cast<std::size_t>(w) != text.size()) term_write_rest(text.data(), text.size(), w);
  }
  check_interrupt();
}

// One read call on fd, repeated only when a signal other than a pending
// interrupt broke it off; a pending interrupt ends the request.  Returns the
// read's result.
long term_read(int fd, char* buf, std::size_t n);

// Reads one line from fd a byte at a time, so nothing after its newline is
// taken from the stream.  At most buf.size() - 1 bytes are kept (newline
// included) and NUL-terminated; the rest of an over-long line is read and
// dropped.  Returns the number of bytes kept, or -1 when end of input or an
// error came before any byte.
long term_read_line(int fd, std::span<char> buf);

// The decimal text of 0 .. 999 left-aligned in three bytes, its length in
// the fourth: device coordinates on the screen are all in this range.
struct SmallNumbers {
  std::array<std::array<char, 4>, 1000> text{};
  constexpr SmallNumbers() {
    for (int v = 0; v < 1000; ++v) {
      auto& t = text[static_cast<std::size_t>(v)];
      const int len = v >= 100 ? 3 : v >= 10 ? 2 : 1;
      for (int k = len - 1, rest = v; k >= 0; --k, rest /= 10) {
        t[static_cast<std::size_t>(k)] = static_cast<char>('0' + rest % 10);
      }
      t[3] = static_cast<char>(len);
    }
  }
};
inline constexpr SmallNumbers kSmallNumbers{};

// The decimal text of v at out; returns its end.  A number below 1000 is
// copied as four bytes, the last of them overwritten by whatever follows, so
// out needs one byte of room past the text.
inline char* put_coordinate(char* out, int v) {
  if (static_cast<unsigned>(v) < 1000u) {
    const auto& t = kSmallNumbers.text[static_cast<std::size_t>(v)];
    std::memcpy(out, t.data(), t.size());
    return out + t[3];
  }
  return std::to_chars(out, out + 11, v).ptr;
}

// "[x,y]", the ReGIS coordinate pair, written at out; returns its end.
inline constexpr std::size_t kPointChars = 2 * 11 + 3;  // two of "-2147483648"
inline char* put_point(char* out, int x, int y) {
  *out++ = '[';
  out = put_coordinate(out, x);
  *out++ = ',';
  out = put_coordinate(out, y);
  *out++ = ']';
  return out;
}

// The text of one terminal write: short texts stay in the object, long ones
// (polygons, menus) grow on the heap.
class TermText {
 public:
  TermText() = default;
  TermText(const TermText&) = delete;
  TermText& operator=(const TermText&) = delete;

  // The appenders are inline: a vector is a handful of them and one write,
  // so their calls would otherwise cost as much as the text itself.
  TermText& put(std::string_view s) {
    char* out = reserve(s.size());
    if (!s.empty()) std::memcpy(out, s.data(), s.size());
    size_ += s.size();
    return *this;
  }
  TermText& put(char c) {
    *reserve(1) = c;
    ++size_;
    return *this;
  }
  TermText& num(long v) {
    constexpr std::size_t kDigits = 24;
    char* out = reserve(kDigits);
    const auto res = std::to_chars(out, out + kDigits, v);
    size_ += static_cast<std::size_t>(res.ptr - out);
    return *this;
  }
  TermText& point(int x, int y) {
    char buf[kPointChars];
    return put(std::string_view(buf, static_cast<std::size_t>(put_point(buf, x, y) - buf)));
  }

  std::string_view view() const { return {data(), size_}; }
  // Write the text in one call and empty the buffer.
  void send();

 private:
  static constexpr std::size_t kInline = 112;
  char* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
  const char* data() const { return heap_.empty() ? inline_.data() : heap_.data(); }
  // Room for extra more bytes; beyond the inline array the text moves to
  // the heap.
  char* reserve(std::size_t extra) {
    if (heap_.empty() && size_ + extra <= kInline) return inline_.data() + size_;
    return grow(extra);
  }
  char* grow(std::size_t extra);

  std::array<char, kInline> inline_;  // filled only up to size_
  std::vector<char> heap_;
  std::size_t size_ = 0;
};

}  // namespace vx
