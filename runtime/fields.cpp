// Field decoding from the current input line, and its error reports.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/diag.h"
#include "runtime/encode.h"
#include "runtime/fileio.h"

namespace vx {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters of the current line (none at end of input).
int line_length() { return std::clamp(decbfl.status, 0, kDecodeColumns - 1); }

char at(int pos) { return decbfc[pos - 1]; }

void end_of_input() {
  decbfl.field_start = decbfl.pos;
  if (decbfl.strict != 0) decoding_error("Unexpected end of file or string; Last line:");
}

// Skips blanks, tabs and at most one comma, reading further lines as needed;
// false when the input ended before a field.
bool find_field() {
  if (decbfl.error_pending != 0) decoding_error("Program failed to correct previous error");
  bool comma_seen = false;
  for (;;) {
    if (decbfl.pos > line_length()) {
      gtinbf();
      if (decbfl.status < 0) {
        end_of_input();
        return false;
      }
      continue;
    }
    const char c = at(decbfl.pos);
    if (is_blank(c)) {
      ++decbfl.pos;
    } else if (c == ',' && !comma_seen) {
      comma_seen = true;
      ++decbfl.pos;
    } else {
      break;
    }
  }
  decbfl.field_start = decbfl.pos;
  return true;
}

void skip_field() {
  while (decbfl.pos <= line_length() && !is_blank(at(decbfl.pos))) ++decbfl.pos;
}

// Accumulates a decoded string, dropping what exceeds its limit.
struct Decoded {
  std::array<char, kDecodeColumns> text{};
  int length = 0;
  int limit = kDecodeColumns - 1;
  void add(char c) {
    if (length < limit) text[static_cast<std::size_t>(length++)] = c;
  }
};

// A string in quotes, possibly over several lines; the position is on the
// opening quote.
void decode_quoted(Decoded& out) {
  out.limit = kDecodedStringMax;
  const char quote = at(decbfl.pos++);
  bool escaped = false;
  for (;;) {
    if (decbfl.pos > line_length()) {
      // The line break belongs to the string, unless a backslash ended the line.
      if (escaped) {
        escaped = false;
      } else {
        out.add('\n');
      }
      gtinbf();
      if (decbfl.status < 0) {
        end_of_input();
        return;
      }
      continue;
    }
    const char c = at(decbfl.pos++);
    if (escaped) {
      out.add(c == 'n' ? '\n' : c);
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == quote) {
      return;
    } else {
      out.add(c);
    }
  }
}

}  // namespace

void gtinbf() {
  decbfl.pos = 1;
  if (decbfl.unit < 0) {
    decbfl.status = -1;
    return;
  }
  gtline(decbfl.unit, decbfc, decbfl.status);
}

void decs00(int flag, char* variable, int n) {
  const int room = std::max(n, 0);
  if (!find_field()) {
    if (flag == 0) std::fill_n(variable, room, ' ');
    return;
  }
  Decoded s;
  const char first = at(decbfl.pos);
  if (first == '"' || first == '\'') {
    decode_quoted(s);
  } else {
    skip_field();
    for (int p = decbfl.field_start; p < decbfl.pos; ++p) s.add(at(p));
  }

  const int index = jstkgt(s.length + 1, 5);
  const std::span<char> block = jstkblk(index);
  std::copy_n(s.text.begin(), s.length, block.begin());
  block[static_cast<std::size_t>(s.length)] = '\0';

  if (flag == 0) {
    const int copied = std::min(s.length, room);
    std::copy_n(block.begin(), copied, variable);
    std::fill_n(variable + copied, room - copied, ' ');
    return;
  }
  if (s.length + 1 > room) {
    dmerro("Error: Decoded string too long for receiving area");
    zzabt();
  }
  std::copy_n(block.begin(), s.length + 1, variable);
}

void decoding_error(const char* message) {
  if (decbfl.strict == 0) {
    decbfl.error_pending = 1;
    return;
  }
  encoder_reset();
  const std::string first = decbfl.error_pending != 0
                                ? std::string("Failed to clear previous error")
                                : std::string("Error in decoding: ") + message;
  ptline(2, first.c_str(), static_cast<int>(first.size()));
  ptline(2, decbfc, line_length());

  // "^" under the field's first character, dots to a second "^" under its last.
  std::array<char, kDecodeColumns> marker;
  marker.fill(' ');
  const int start = std::clamp(decbfl.field_start, 1, kDecodeColumns - 1);
  const int length = std::clamp(decbfl.pos - decbfl.field_start, 1, kDecodeColumns - start);
  marker[static_cast<std::size_t>(start - 1)] = '^';
  if (length >= 2) {
    std::fill_n(marker.begin() + start, length - 2, '.');
    marker[static_cast<std::size_t>(start + length - 2)] = '^';
  }
  ptline(2, marker.data(), start + length - 1);

  decbfl.error_pending = 0;
  zzabt();
}

}  // namespace vx
