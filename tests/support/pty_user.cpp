/*
 * Runs a program on a pseudo-terminal and plays the user and the terminal at the other end. Output
 * comes in through read_some, which notes its arrival time, appends it to out_ and has answer
 * reply to terminal questions, so replies go out only while some method is reading. Both forms of
 * wait_for, offer and wait_exit drive that one path. Once wait_exit has a status, pid_ is -1 and
 * the destructor has nothing left to kill.
 */
#include "support/pty_user.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <stdexcept>

namespace vxtest {

PtyUser::PtyUser(const PtyUserOptions& options) : options_(options) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  ws.ws_xpixel = static_cast<unsigned short>(options.x_pixels);
  ws.ws_ypixel = static_cast<unsigned short>(options.y_pixels);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  std::vector<char*> argv;
  // The pointers borrow from options.argv. execv searches no PATH, so the first entry must be the
  // path of the program.
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child starts a new session first, since only a session leader can take the slave as its
  // controlling terminal.
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // A signal mask outlives execv: signals blocked in the test would stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) ::_exit(126);
    // Unset before options.env is applied, so that a test can still give these names a value.
    for (const char* name : {"TMUX", "TERM_PROGRAM", "LC_TERMINAL"}) ::unsetenv(name);
    for (const auto& kv : options.env) ::putenv(const_cast<char*>(kv.c_str()));
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
}

PtyUser::~PtyUser() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
}

bool PtyUser::read_some(int timeout_ms) {
  struct pollfd p {master_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[65536];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  // Noted before the append, so the pair holds the offset of the first byte of this read.
  arrivals_.emplace_back(out_.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  out_.append(buf, static_cast<std::size_t>(n));
  answer();
  return true;
}

void PtyUser::answer() {
  const struct {
    const char* question;
    const std::string& reply;
  } questions[] = {{"\x1b[c", options_.attributes},
                   {"\x1b[?1016$p", options_.pixel_mouse_mode},
                   {"\x1b[16t", options_.cell_size},
                   {"\x1b_Gi=31,", options_.kitty_graphics},
                   {"\x1b[>q", options_.terminal_name},
                   {"\x1b[14t", options_.window_size}};
  // A question may straddle two reads: look back over the longest one.
  const std::size_t from = answered_ >= 10 ? answered_ - 10 : 0;
  // Answered in the order asked, as a terminal does.
  std::vector<std::pair<std::size_t, const std::string*>> asked;
  for (const auto& q : questions) {
    const std::size_t at = out_.find(q.question, from);
    // The look back can find a question already answered: with answered_ at 100, one of 4 bytes at
    // 95 ends at 99 and is skipped, while one at 98 ends at 102 and is new.
    if (at != std::string::npos && at + std::string(q.question).size() > answered_ && !q.reply.empty())
      asked.emplace_back(at, &q.reply);
  }
  std::sort(asked.begin(), asked.end());
  for (const auto& a : asked) type(*a.second);
  answered_ = out_.size();
}

bool PtyUser::wait_for(const std::function<bool(const std::string&)>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done(out_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    read_some(static_cast<int>(std::min<long>(left.count(), 100)));
  }
  return true;
}

bool PtyUser::wait_for(const std::string& needle, std::size_t count, int timeout_ms) {
  // Counted here, not with the fixture's count_of, so that the benchmark
  // harness links this file without the test fixture.
  auto count_in = [&](const std::string& out) {
    std::size_t n = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa". The needle must not be empty, as the
    // search moves on by its length.
    for (std::size_t at = out.find(needle); at != std::string::npos; at = out.find(needle, at + needle.size())) ++n;
    return n;
  };
  return wait_for([&](const std::string& out) { return count_in(out) >= count; }, timeout_ms);
}

void PtyUser::type(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::size_t PtyUser::offer(const std::string& keys, int stall_ms) {
  const int flags = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  auto progress = std::chrono::steady_clock::now();
  while (done < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + done, std::min<std::size_t>(keys.size() - done, 65536));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      progress = std::chrono::steady_clock::now();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    // The stall is timed from the last bytes taken, not from the call, so a slow but steady reader
    // is not cut off.
    if (std::chrono::steady_clock::now() - progress > std::chrono::milliseconds(stall_ms)) break;
    // Output is watched for as well, because a program blocked on writing to a full terminal would
    // not get to reading its keys.
    struct pollfd p {master_, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) read_some(0);
  }
  ::fcntl(master_, F_SETFL, flags);
  return done;
}

void PtyUser::resize(int rows, int columns, int x_pixels, int y_pixels) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_xpixel = static_cast<unsigned short>(x_pixels);
  ws.ws_ypixel = static_cast<unsigned short>(y_pixels);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

// On a timeout pid_ is kept, so the destructor still kills the program and collects its status.
int PtyUser::wait_exit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    // Output until the slave closes (the read then fails), then the status.
    while (read_some(50)) {
    }
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (std::chrono::steady_clock::now() > deadline) return -1;
  }
  // The program may have written more between the last read and its end.
  while (read_some(0)) {
  }
  pid_ = -1;
  // A program ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vxtest

namespace vxtest {

double PtyUser::arrival(std::size_t offset) const {
  // 1e300 sorts after any real time, so a read that starts exactly at offset is included: with
  // reads at 0 and 100, offset 99 takes the time of the first and 100 that of the second.
  const auto after = std::upper_bound(arrivals_.begin(), arrivals_.end(), std::make_pair(offset, 1e300));
  return after == arrivals_.begin() ? 0.0 : std::prev(after)->second;
}

}  // namespace vxtest
