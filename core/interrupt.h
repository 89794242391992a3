// The interrupt bracket around drawing.  The SIGINT handler only records the
// signal; writers and blocking reads call check_interrupt(), which performs
// the interrupt exit (terminal string terminator, reply "B") and unwinds.
#pragma once

#include <csignal>

#include "core/state.h"

namespace vx {

inline constexpr std::atomic<std::sig_atomic_t>& g_interrupt_pending = core_state.interrupt_pending;

// SIGINT handler installed by the bracket.
extern "C" void onintr(int sig);

// Start-up dispositions: SIGINT and SIGQUIT ignored, the previous SIGINT
// disposition remembered for the bracket.
void init_signals();

// Ignore SIGINT (as zzabt and the interrupt exit do first).
void ignore_sigint();

// Open and close the bracket: SIGINT caught by onintr only while open.
// Closing performs a pending interrupt first, so an interrupt that arrived
// anywhere inside the bracket ends the request.
void bracket_open();
void bracket_close();

// RAII form of the bracket: close() at the end of the drawing; on an exit by
// exception the destructor only sets SIGINT back to ignored.
class InterruptBracket {
 public:
  InterruptBracket() { bracket_open(); }
  ~InterruptBracket() { ignore_sigint(); }
  void close() { bracket_close(); }
  InterruptBracket(const InterruptBracket&) = delete;
  InterruptBracket& operator=(const InterruptBracket&) = delete;
};

// If an interrupt is pending: perform the interrupt exit and throw.
inline void check_interrupt();
[[noreturn]] void interrupt_exit();
inline void check_interrupt() {
  if (g_interrupt_pending) interrupt_exit();
}

// Waits until fd is ready for events (POLLIN, POLLOUT).  SIGINT is blocked
// except inside the wait itself, so an interrupt that arrives just before
// it still ends it: a pending interrupt performs the interrupt exit.
void wait_ready(int fd, short events);

// Device interrupt hook: writes the ReGIS string terminator.
void zintrz();

}  // namespace vx
