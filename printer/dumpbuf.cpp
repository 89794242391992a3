// VX_dumpbuf: a readable dump of a byte buffer, in lines of about 72
// characters that each begin with a prefix.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "printer/printer.h"

namespace vx {

namespace {

constexpr std::size_t kPrefixMax = 30;  // characters of the prefix used
constexpr std::size_t kLineWidth = 72;  // a line is ended once it is this long

void write_line(int fd, std::string& line) {
  line.push_back('\n');
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += w;
    left -= static_cast<std::size_t>(w);
  }
}

// Printable, not white space, not a brace: shown as itself.
bool shown_plain(unsigned char c) { return c > ' ' && c < 0x7f && c != '{' && c != '}'; }

}  // namespace

void VX_dumpbuf(int fd, const char* prefix, const void* buf, int n) {
  const std::string lead =
      std::string(prefix != nullptr ? prefix : "VX_dumpbuf: ").substr(0, kPrefixMax);
  const auto* bytes = static_cast<const unsigned char*>(buf);
  std::string line = lead;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = bytes[i];
    if (shown_plain(c)) {
      line.push_back(static_cast<char>(c));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "{%02x}", c);
      line += escaped;
    }
    if (line.size() >= kLineWidth) {
      write_line(fd, line);
      line = lead;
    }
  }
  write_line(fd, line);
}

}  // namespace vx
