// The shared line buffer, string and integer items, and line output.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/pipe.h"
#include "runtime/encode.h"
#include "runtime/line_columns.h"

namespace vx {

// Defined here, ahead of the blank start below, so it is set up first.
RuntimeState runtime_state;

namespace {

// The buffer starts blank, like every emptied line.
struct BlankAtStart {
  BlankAtStart() { encoder_reset(); }
} blank_at_start;

}  // namespace

namespace linecol {

void put(char c) {
  if (encbfl >= kLineColumns) return;
  encbfc[encbfl] = c;
  ++encbfl;
}

void put_block(const char* text, int n) {
  const int room = kLineColumns - encbfl;
  const int count = std::clamp(n, 0, room);
  std::memcpy(encbfc + encbfl, text, static_cast<std::size_t>(count));
  encbfl += count;
}

void put_text(std::string_view text) {
  for (char c : text) put(c);
}

void skip(long long k) {
  if (k <= 0) return;
  encbfl = static_cast<int>(std::min<long long>(kLineColumns, encbfl + k));
}

void end_at(long long col) {
  const int end = static_cast<int>(std::clamp<long long>(col, 0, kLineColumns));
  if (end < encbfl) std::fill(encbfc + end, encbfc + encbfl, ' ');
  encbfl = end;
}

void put_right(std::string_view text, long long width) {
  const auto len = static_cast<long long>(text.size());
  if (width > len) skip(width - len);
  put_text(text);
}

std::string_view int_text(long long v, char* buf) {
  const auto res = std::to_chars(buf, buf + 24, v);
  return {buf, static_cast<std::size_t>(res.ptr - buf)};
}

}  // namespace linecol

void encoder_reset() {
  std::fill(std::begin(encbfc), std::end(encbfc), ' ');
  encbfl = 0;
}

void encs00(const char* text, int n, int quote) {
  if (quote == 0) {
    for (int i = 0; i < n; ++i) linecol::put(text[i]);
    return;
  }
  linecol::put('"');
  for (int i = 0; i < n; ++i) {
    if (text[i] == '"' || text[i] == '\\') linecol::put('\\');
    linecol::put(text[i]);
  }
  linecol::put('"');
}

void enci00(int value, int width) {
  long long w = width;
  if (width == kFreeFormat) {
    linecol::skip(1);
    w = 0;
  }
  char buf[24];
  linecol::put_right(linecol::int_text(value, buf), w);
}

void ptline(int unit, const char* text, int n) {
  int len = std::max(n, 0);
  while (len > 0 && text[len - 1] == ' ') --len;
  // The text and its newline in one call: a record costs one system call.
  write_line(unit, text, static_cast<std::size_t>(len));
}

void prtfil(int unit) {
  ptline(unit, encbfc, encbfl);
  encoder_reset();
}

}  // namespace vx
