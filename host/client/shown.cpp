#include "host/client/shown.h"

namespace vxhost {

namespace {

void octal(std::string& out, unsigned char u) {
  out += '\\';
  out += static_cast<char>('0' + (u >> 6));
  out += static_cast<char>('0' + ((u >> 3) & 7));
  out += static_cast<char>('0' + (u & 7));
}

bool continuation(unsigned char u) { return (u & 0xc0) == 0x80; }

// The length of the valid UTF-8 character of two bytes or more at the start
// of s, 0 when there is none there.  Overlong forms, surrogates and values
// past U+10FFFF are not valid.
std::size_t utf8_length(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  std::size_t n = 0;
  unsigned long cp = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
    cp = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    cp = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!continuation(b(i))) return 0;
    cp = (cp << 6) | (b(i) & 0x3f);
  }
  const unsigned long least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  // U+0080 to U+009F are the C1 controls, which a terminal may obey.
  if (cp <= 0x9f) return 0;
  return n;
}

}  // namespace

std::string shown_bytes(std::string_view bytes, std::size_t limit) {
  const bool cut = limit > 0 && bytes.size() > limit;
  if (cut) bytes = bytes.substr(0, limit);
  std::string out;
  out.reserve(bytes.size() + (cut ? 3 : 0));
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\n' || c == '\t') {
      out += '\\';
      out += c == '\n' ? 'n' : c == '\t' ? 't' : '\\';
      ++i;
    } else if (u < 0x20 || u == 0x7f) {
      octal(out, u);
      ++i;
    } else if (u < 0x80) {
      out += c;
      ++i;
    } else if (const std::size_t n = utf8_length(bytes.substr(i)); n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      octal(out, u);
      ++i;
    }
  }
  if (cut) out += "...";
  return out;
}

}  // namespace vxhost
