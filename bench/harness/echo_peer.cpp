// The bare echo that the request round trip is measured against: it reads
// one byte from the request pipe (descriptor 15) and writes it back on the
// reply pipe (descriptor 16), one system call each, until end of input.
#include <unistd.h>

#include <cerrno>

int main() {
  char c = 0;
  for (;;) {
    const ssize_t r = ::read(15, &c, 1);
    if (r < 0 && errno == EINTR) continue;
    if (r != 1) return 0;
    while (::write(16, &c, 1) < 0 && errno == EINTR) {
    }
  }
}
