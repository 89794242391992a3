// Prompts and reading one line of input.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/diag.h"
#include "core/interrupt.h"
#include "runtime/fileio.h"

namespace vx {

namespace {

// One byte, or false at end of input.  An interrupt that arrives before or
// during the wait ends the request; any other read error (input that is
// not readable, or non-blocking with nothing to read) is reported and
// counts as end of input.
bool read_byte(int unit, char& c) {
  for (;;) {
    check_interrupt();
    const ssize_t r = ::read(unit, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      dmerro(dmtext("Error reading input (descriptor %d): %s", unit, std::strerror(errno)).c_str());
      return false;
    }
    return r == 1;
  }
}

}  // namespace

void setprm(int unit, const char* prompt) {
  if (unit == 0 && ::isatty(2)) write_stderr(prompt);
}

// A line longer than the room left in buffer keeps its first characters, as
// many as fit before the terminating zero byte; the rest of the line is read
// and dropped, and status counts the characters kept.  With no room at all
// (a position outside the buffer) the line is read and dropped.
void gtlin2(int unit, std::span<char> buffer, int position, int& status) {
  const long long first = static_cast<long long>(position) - 1;
  const long long size = static_cast<long long>(buffer.size());
  const long long room = (first >= 0 && first < size) ? size - first - 1 : -1;
  long long stored = 0;
  bool got_any = false;
  char c = 0;
  while (read_byte(unit, c)) {
    got_any = true;
    if (c == '\n') break;
    if (stored < room) buffer[static_cast<std::size_t>(first + stored++)] = c;
  }
  if (room >= 0) buffer[static_cast<std::size_t>(first + stored)] = '\0';
  status = got_any ? static_cast<int>(stored) : -1;
}

void gtline(int unit, std::span<char> buffer, int& status) { gtlin2(unit, buffer, 1, status); }

}  // namespace vx
