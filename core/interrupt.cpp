/*
 * Turns SIGINT into a flag that ordinary code acts on by calling interrupt_exit, which replies and
 * throws. init_signals has to run before the first bracket_open, which reads the disposition saved
 * there and leaves SIGINT ignored if it was ignored at start-up.
 */
#include "core/interrupt.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

#include "core/diag.h"
#include "core/pipe.h"

namespace vx {

namespace {

void set_sigint(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a blocking read or write returns EINTR
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

extern "C" void onintr(int) {
  // Only record the signal; the interrupted code performs the exit at its
  // next check, so no destructor is skipped.
  g_interrupt_pending = 1;
}

void init_signals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &core_state.saved_sigint);
  core_state.sigint_was_ignored = core_state.saved_sigint.sa_handler == SIG_IGN;
  sigaction(SIGQUIT, &ignore, nullptr);
}

void ignore_sigint() { set_sigint(SIG_IGN); }

void bracket_open() {
  // Cleared before the handler goes in; the other order could wipe out a fresh interrupt.
  g_interrupt_pending = 0;
  if (!core_state.sigint_was_ignored) set_sigint(onintr);
}

void bracket_close() {
  if (g_interrupt_pending) interrupt_exit();
  ignore_sigint();
}

void wait_ready(int fd, short events) {
  sigset_t sigint;
  sigset_t old;
  sigemptyset(&sigint);
  sigaddset(&sigint, SIGINT);
  // With SIGINT blocked, none can slip in between the flag test and the wait. ppoll restores the
  // old mask only while it waits, so a held signal ends it with EINTR and the loop tests the flag
  // again.
  pthread_sigmask(SIG_BLOCK, &sigint, &old);
  for (;;) {
    if (g_interrupt_pending) {
      // interrupt_exit throws, so the mask is restored first or SIGINT would stay blocked.
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      interrupt_exit();
    }
    struct pollfd p {};
    p.fd = fd;
    p.events = events;
    const int r = ::ppoll(&p, 1, nullptr, &old);
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void zintrz() { write_stderr("\033\\"); }

void interrupt_exit() {
  ignore_sigint();
  g_interrupt_pending = 0;
  alarm(0);
  zintrz();
  const char reply = 'B';
  std::size_t done = 0;
  write_all(g_reply_fd, &reply, 1, done);
  throw RequestExit{reply};
}

}  // namespace vx
