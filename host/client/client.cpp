/*
 * Starts the driver as a child process and speaks to it over a request pipe and a reply pipe,
 * while its terminal is a pseudo-terminal, pipes, a file or the caller's own. A typical request
 * writes a command byte and its arguments, then reads a reply byte and, when that echoes the
 * command, the values behind it. Nothing marks where a message starts, so each reply has to be
 * read in full before the next request. Collected terminal output is gathered by a background
 * thread in a buffer shared under a mutex. Shutdown closes the request pipe, waits for the child
 * and then joins that thread.
 */
#include "host/client/client.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/client/files.h"

namespace vxhost {

namespace {

// The driver's request pipe and the pseudo-terminal block until they take
// the bytes; a write that fails ends the conversation.
void send_all(int fd, const void* data, std::size_t n) {
  // Failed writes leave by exception, so the request methods built on this need no checks of their
  // own.
  const WriteResult r = write_all(fd, std::string_view(static_cast<const char*>(data), n), WhenFull::Stop);
  if (r.error != 0) throw ProtocolError(std::string("write to driver failed: ") + std::strerror(r.error));
}

// A program started later that inherited the write end of the request pipe would keep the driver
// from seeing end of input after we close ours.
void set_cloexec(int fd) { ::fcntl(fd, F_SETFD, FD_CLOEXEC); }

}  // namespace

// Reads the terminal output in the background so the driver never blocks on it.
struct Driver::Collector {
  // Guards text and done; the reader signals cv after changing either.
  mutable std::mutex mu;
  mutable std::condition_variable cv;
  std::string text;
  bool done = false;
  std::thread thread;

  void run(int fd) {
    char buf[65536];
    for (;;) {
      // The read is made without the lock, so callers can look at the text while the driver is
      // silent.
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      std::lock_guard lock(mu);
      // An error ends the collection just as end of input does. Setting done wakes the waiters,
      // who would otherwise sit out their timeout.
      if (r <= 0) {
        done = true;
        cv.notify_all();
        return;
      }
      text.append(buf, static_cast<std::size_t>(r));
      cv.notify_all();
    }
  }
};

std::string program_dir() {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  // readlink cuts a long path without an error, so a result that fills the whole buffer is treated
  // as truncated and refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= self.size()) return "";
  self.resize(static_cast<std::size_t>(n));
  // The + 1 keeps the slash: in "/a/bin/x" it is at index 6, so the seven characters "/a/bin/"
  // remain.
  self.erase(self.find_last_of('/') + 1);
  return self;
}

std::string default_driver_path() {
  const std::string dir = program_dir();
  if (!dir.empty()) {
    const std::string candidate = dir + "vxregis";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "vxregis";
}

Driver::Driver(const DriverOptions& options) { start(options); }

// Pipes and terminal are opened before the fork, so trouble there is thrown to the caller. After
// it the child reports only through its exit code: 126 when the working directory cannot be
// entered, 127 when the driver cannot be executed.
void Driver::start(const DriverOptions& options) {
  int req[2], rep[2];
  if (::pipe(req) != 0 || ::pipe(rep) != 0) throw ProtocolError("pipe failed");
  int term_child_in = -1, term_child_err = -1;
  int pty_master = -1;
  if (options.terminal == TerminalKind::Pty) {
    int slave = -1;
    struct termios tio {};
    ::cfmakeraw(&tio);
    tio.c_lflag |= ICANON | ECHO;  // line mode with echo, as a user's terminal
    tio.c_iflag |= ICRNL;
    if (::openpty(&pty_master, &slave, nullptr, nullptr, nullptr) != 0)
      throw ProtocolError("openpty failed");
    struct termios cur {};
    ::tcgetattr(slave, &cur);
    cur.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // keep the driver's bytes as written
    ::tcsetattr(slave, TCSANOW, &cur);
    term_child_in = slave;
    term_child_err = slave;
    // A pty master serves both directions, so the two fields hold one descriptor. Later code
    // compares them so as not to close it twice.
    terminal_master_ = pty_master;
    terminal_out_ = pty_master;
  } else if (options.terminal == TerminalKind::Inherit) {
    // Duplicates are needed because the parent closes both child ends after the fork and must keep
    // its own 0 and 2. The terminal fields stay -1, so nothing is collected.
    term_child_in = ::dup(0);
    term_child_err = ::dup(2);
  } else {
    int in[2];
    if (::pipe(in) != 0) throw ProtocolError("pipe failed");
    term_child_in = in[0];
    terminal_master_ = in[1];
    if (options.terminal == TerminalKind::Pipe) {
      int out[2];
      if (::pipe(out) != 0) throw ProtocolError("pipe failed");
      term_child_err = out[1];
      terminal_out_ = out[0];
    } else {
      // terminal_out_ stays -1 here, so no collector starts and terminal_output returns an empty
      // string.
      term_child_err = ::open(options.terminal_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (term_child_err < 0) {
        throw ProtocolError("cannot open terminal file " + options.terminal_file + ": " +
                            std::strerror(errno));
      }
    }
  }
  const std::string path = options.driver_path.empty() ? default_driver_path() : options.driver_path;

  pid_ = ::fork();
  if (pid_ < 0) throw ProtocolError("fork failed");
  if (pid_ == 0) {
    // Child: descriptors 15 and 16, the terminal on 0 and 2.
    if (options.terminal == TerminalKind::Pty) ::setsid();
    // Move everything above the descriptors being set so no dup2 below
    // overwrites a descriptor still needed.
    int r = ::fcntl(req[0], F_DUPFD, 20);
    int w = ::fcntl(rep[1], F_DUPFD, 20);
    int tin = ::fcntl(term_child_in, F_DUPFD, 20);
    int terr = ::fcntl(term_child_err, F_DUPFD, 20);
    ::dup2(r, 15);
    ::dup2(w, 16);
    ::dup2(tin, 0);
    ::dup2(terr, 2);
    if (options.terminal == TerminalKind::Pty) {
      ::ioctl(0, TIOCSCTTY, 0);
      ::dup2(terr, 1);
    } else {
      int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
    }
    // The child also inherited our ends of the pipes. Its own copy of the request pipe's write
    // end, left open, would keep it from ever seeing end of input on 15.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != 15 && fd != 16) ::close(fd);
    // Ignored signals and the blocked mask survive exec, so they are set here rather than passed
    // on from whatever this process had.
    struct sigaction sa {};
    sa.sa_handler = options.sigint_ignored ? SIG_IGN : SIG_DFL;
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.address_space_limit > 0) {
      struct rlimit rl {};
      rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(options.address_space_limit);
      ::setrlimit(RLIMIT_AS, &rl);
    }
    // Names are removed before others are added, so a name in both lists ends up set.
    for (const auto& name : options.env_unset) ::unsetenv(name.c_str());
    // putenv keeps the pointer instead of copying the text; the strings in options stay in place
    // in the child until exec.
    for (const auto& kv : options.env_set) ::putenv(const_cast<char*>(kv.c_str()));
    if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) ::_exit(126);
    if (options.in_child) options.in_child();
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(req[0]);
  ::close(rep[1]);
  // The child's ends were closed above, so our own copies do not hold the reply pipe open once the
  // driver has gone, and a read can then find end of input.
  request_fd_ = req[1];
  reply_fd_ = rep[0];
  set_cloexec(request_fd_);
  set_cloexec(reply_fd_);
  // Under Pty both names hold the same slave descriptor, which must be closed only once.
  if (options.terminal == TerminalKind::Pty) {
    ::close(term_child_in);
  } else {
    ::close(term_child_in);
    ::close(term_child_err);
  }
  if (terminal_master_ >= 0) set_cloexec(terminal_master_);
  if (terminal_out_ >= 0 && terminal_out_ != terminal_master_) set_cloexec(terminal_out_);
  if (options.collect_terminal && terminal_out_ >= 0) {
    collector_ = new Collector;
    const int fd = terminal_out_;
    // The thread gets the pointer and the descriptor by value. Both have to outlive it, so the
    // destructor joins before it deletes or closes either.
    collector_->thread = std::thread([c = collector_, fd] { c->run(fd); });
  }
}

Driver::~Driver() {
  if (request_fd_ >= 0) ::close(request_fd_);
  if (pid_ > 0) {
    // After its end of input the driver has 3000 ms to exit before it is killed. A successful wait
    // also collects the child, so the kill and the blocking wait are only for one still running.
    if (wait_exit(3000) == -1) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  if (reply_fd_ >= 0) ::close(reply_fd_);
  if (collector_ != nullptr) {
    // The driver has ended: its side of the terminal is closed, so the
    // reader sees end of input (a pty master reports an error instead).
    collector_->thread.join();
    delete collector_;
  }
  // Closed after the join, because until then the reader may still be using this descriptor.
  if (terminal_out_ >= 0 && terminal_out_ != terminal_master_) ::close(terminal_out_);
  if (terminal_master_ >= 0) ::close(terminal_master_);
}

void Driver::send(const void* data, std::size_t n) { send_all(request_fd_, data, n); }

bool Driver::reply_ready(int timeout_ms) {
  struct pollfd p {reply_fd_, POLLIN, 0};
  int r;
  do r = ::poll(&p, 1, timeout_ms);
  while (r < 0 && errno == EINTR);
  // A closed reply pipe counts as ready too, since poll reports the hang-up; the read that follows
  // then finds end of input.
  return r > 0;
}

void Driver::read_exact(void* data, std::size_t n, int timeout_ms) {
  auto* p = static_cast<char*>(data);
  // One deadline covers all n bytes, so a reply that trickles in does not earn a fresh timeout
  // with each piece.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (n > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now()).count();
    // The time left is cut to whole milliseconds, so less than one counts as none. A timeout of 0
    // therefore throws even when bytes are waiting, unless n is 0.
    if (left <= 0 || !reply_ready(static_cast<int>(left)))
      throw ProtocolError("timed out waiting for a reply");
    const ssize_t r = ::read(reply_fd_, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) throw ProtocolError("the driver closed its reply pipe");
    p += r;
    n -= static_cast<std::size_t>(r);
  }
}

char Driver::read_byte(int timeout_ms) {
  char c;
  read_exact(&c, 1, timeout_ms);
  return c;
}
std::int32_t Driver::read_int(int timeout_ms) {
  std::int32_t v;
  // The bytes are taken in the machine's own order, just as send_int writes them; both processes
  // run on the same machine.
  read_exact(&v, 4, timeout_ms);
  return v;
}
float Driver::read_real(int timeout_ms) {
  float v;
  read_exact(&v, 4, timeout_ms);
  return v;
}

void Driver::type(const std::string& keys) { send_all(terminal_master_, keys.data(), keys.size()); }

std::string Driver::terminal_output() const {
  if (collector_ == nullptr) return {};
  std::lock_guard lock(collector_->mu);
  // The copy is made under the lock, as the reader may append and move the buffer at any moment.
  return collector_->text;
}

bool Driver::wait_terminal(const std::string& text, int timeout_ms) const {
  if (collector_ == nullptr) return false;
  std::unique_lock lock(collector_->mu);
  // An ended reader stops the wait early, so the text is searched once more to tell a match from a
  // mere end. Output collected before the call counts as well; call clear_terminal first to wait
  // for a new occurrence.
  return collector_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return collector_->text.find(text) != std::string::npos || collector_->done;
  }) && collector_->text.find(text) != std::string::npos;
}

void Driver::clear_terminal() {
  if (collector_ == nullptr) return;
  std::lock_guard lock(collector_->mu);
  collector_->text.clear();
}

void Driver::interrupt() { ::kill(pid_, SIGINT); }

void Driver::close_requests() {
  if (request_fd_ >= 0) ::close(request_fd_);
  // With -1 stored, the destructor does not close the number again, when it might already belong
  // to another file.
  request_fd_ = -1;
}

void Driver::close_replies() {
  if (reply_fd_ >= 0) ::close(reply_fd_);
  reply_fd_ = -1;
}

// Polls every 2 ms because waitpid has no timeout of its own. The result is the raw wait status,
// so an exit code of 1 comes back as 256 and needs WEXITSTATUS. Success clears pid_, and a later
// call gives -1.
int Driver::wait_exit(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return status;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// ---- requests ----

Block Driver::init() {
  send_byte('I');
  Block b;
  // No reply byte comes first here: the answer is the block itself, 200 floats or 800 bytes.
  read_exact(b.data(), sizeof b);
  return b;
}

Block Driver::init_with(std::span<const float> params) {
  send_byte('M');
  send_counted(params);
  Block b;
  read_exact(b.data(), sizeof b);
  return b;
}

// The argument is not looked at. Whatever byte arrives is returned, and comparing it with the
// command is left to the caller.
char Driver::ack_reply(char) { return read_byte(); }

Driver::Point Driver::point_reply(char cmd) {
  Point p;
  p.reply = read_byte();
  if (p.reply == cmd) {
    float v[2];
    read_exact(v, 8);
    p.x = v[0];
    p.y = v[1];
  }
  return p;
}

char Driver::sync() {
  send_byte('W');
  return ack_reply('W');
}

namespace {
std::int32_t count_of(std::span<const float> x) { return static_cast<std::int32_t>(x.size()); }
}  // namespace

// The count comes from x alone, so y must be as long; a shorter y would leave the driver waiting
// for floats. Three points make 1 + 4 + 12 + 12 = 29 bytes.
Driver::Point Driver::points_request(char cmd, std::span<const float> x, std::span<const float> y) {
  send_byte(cmd);
  send_int(count_of(x));
  send_reals(x);
  send_reals(y);
  return point_reply(cmd);
}

Driver::Point Driver::lines(std::span<const float> x, std::span<const float> y) { return points_request('L', x, y); }

Driver::Point Driver::points(std::span<const float> x, std::span<const float> y) { return points_request('P', x, y); }

Driver::Point Driver::polygon(std::span<const float> x, std::span<const float> y) { return points_request('G', x, y); }

Driver::Point Driver::segments(std::span<const float> x1, std::span<const float> y1,
                               std::span<const float> x2, std::span<const float> y2) {
  send_byte('S');
  // One count stands for all four lists, so each must be as long as x1.
  send_int(count_of(x1));
  send_reals(x1);
  send_reals(y1);
  send_reals(x2);
  send_reals(y2);
  return point_reply('S');
}

Driver::Point Driver::text(float x, float y, float adj, const std::string& s) { return text(x, y, adj, s, 0); }

Driver::Point Driver::text(float x, float y, float adj, std::string_view s, std::size_t blanks) {
  send_byte('T');
  // The length covers the blanks too and has to go out before any of the characters.
  send_int(static_cast<std::int32_t>(s.size() + blanks));
  send_real(x);
  send_real(y);
  send_real(adj);
  send(s.data(), s.size());
  // One buffer of at most 4096 spaces is sent again and again: 10000 blanks go out as 4096, 4096
  // and 1808.
  const std::string piece(std::min<std::size_t>(blanks, 4096), ' ');
  for (std::size_t left = blanks; left > 0;) {
    const std::size_t n = std::min(left, piece.size());
    send(piece.data(), n);
    left -= n;
  }
  return point_reply('T');
}

char Driver::set_params(std::span<const float> pairs) {
  send_byte('D');
  // The count sent is the number of floats, so two pairs are announced as 4.
  send_counted(pairs);
  return ack_reply('D');
}

char Driver::eject() {
  send_byte('E');
  return ack_reply('E');
}
char Driver::wrap() {
  send_byte('X');
  return ack_reply('X');
}
char Driver::redraw() {
  send_byte('d');
  return ack_reply('d');
}

char Driver::printgraph(const std::string& options) {
  send_byte('s');
  send_counted(options);
  return ack_reply('s');
}

char Driver::defer(int mode, const std::string& name) {
  send_byte('C');
  send_int(mode);
  send_counted(name);
  return ack_reply('C');
}

char Driver::image(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                   float zlow, float zhigh, float missing) {
  send_byte('i');
  send_counted(x);
  send_counted(y);
  send_counted(z);
  send_real(zlow);
  send_real(zhigh);
  send_real(missing);
  return ack_reply('i');
}

char Driver::colour_map(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
                        std::span<const std::int32_t> c, std::span<const std::int32_t> d) {
  send_byte('c');
  // Only the size of a is sent, so the other lists must match it. When a is empty, the request
  // ends after the 0.
  send_int(static_cast<std::int32_t>(a.size()));
  if (!a.empty()) {
    send_ints(a);
    send_ints(b);
    send_ints(c);
    send_ints(d);
  }
  return ack_reply('c');
}

Driver::Mode Driver::mode(char m) {
  send_byte('m');
  send_byte(m);
  Mode r;
  r.reply = read_byte();
  if (r.reply == 'm') r.mode = read_byte();
  return r;
}

Driver::Locator Driver::locate(char kind) {
  send_byte('q');
  send_byte(kind);
  Locator l;
  // The reply byte may take up to 60 seconds; the values behind it have the default ten seconds
  // each.
  l.reply = read_byte(60000);
  if (l.reply == 'q') {
    l.x = read_real();
    l.y = read_real();
    l.key = read_int();
  }
  return l;
}

Driver::Positions Driver::read_points(std::int32_t nmax) {
  send_byte('Q');
  send_int(nmax);
  Positions p;
  p.reply = read_byte(60000);
  if (p.reply == 'Q') {
    // A count of zero or less leaves both lists empty. Otherwise the x values all come before the
    // y values, so this is not a list of pairs.
    const std::int32_t count = read_int();
    if (count > 0) {
      p.x.resize(static_cast<std::size_t>(count));
      p.y.resize(static_cast<std::size_t>(count));
      read_exact(p.x.data(), p.x.size() * 4);
      read_exact(p.y.data(), p.y.size() * 4);
    }
  }
  return p;
}

Driver::Menu Driver::menu(const std::vector<std::string>& items) {
  send_byte('z');
  send_byte('m');
  std::vector<std::int32_t> lens;
  std::string text;
  for (const auto& item : items) {
    // Lengths include the NUL: "File" and "Quit" give 5 and 5, with 10 bytes of text in all.
    lens.push_back(static_cast<std::int32_t>(item.size() + 1));
    text += item;
    text.push_back('\0');
  }
  send_int(static_cast<std::int32_t>(items.size()));
  send_int(static_cast<std::int32_t>(text.size()));
  send_ints(lens);
  send(text.data(), text.size());
  Menu m;
  m.reply = read_byte(60000);
  if (m.reply == 'z') {
    (void)read_int();
    // Two integers follow the reply byte. The first is dropped, but it must be read to reach the
    // selection.
    m.selection = read_int();
  }
  return m;
}

// A count of zero or less reads nothing further, so the next list can follow directly, as hook
// needs for its two.
std::vector<std::int32_t> Driver::read_int_list() {
  std::vector<std::int32_t> list;
  const std::int32_t count = read_int();
  if (count > 0) {
    list.resize(static_cast<std::size_t>(count));
    read_exact(list.data(), list.size() * 4);
  }
  return list;
}

Driver::Hook Driver::hook(std::int32_t code, std::span<const std::int32_t> a,
                          std::span<const std::int32_t> b) {
  send_byte('h');
  send_int(code);
  send_counted(a);
  send_counted(b);
  Hook h;
  h.reply = read_byte();
  if (h.reply == 'h') {
    h.a = read_int_list();
    h.b = read_int_list();
  }
  return h;
}

namespace {
// The total counts label bytes only, not the counts in front of them: {"ab", "c"} sends 3, then 2
// and "ab", then 1 and "c". Neither the number of labels nor any NUL is sent.
void send_labels(Driver& d, const std::vector<std::string>& labels) {
  std::int32_t total = 0;
  for (const auto& l : labels) total += static_cast<std::int32_t>(l.size());
  d.send_int(total);
  for (const auto& l : labels) {
    d.send_counted(l);
  }
}
}  // namespace

Driver::Brush Driver::brush(std::int32_t nr, std::int32_t nc, std::span<const float> data,
                            const std::vector<std::string>& col_labels,
                            const std::vector<std::string>& row_labels,
                            std::span<const std::int32_t> sel) {
  send_byte('b');
  send_int(nr);
  send_int(nc);
  // Neither data nor sel carries a count, so their lengths must be what the driver expects from
  // the fields before them.
  send_reals(data);
  send_int(0);  // bp1
  send_int(0);  // bp2
  send_labels(*this, col_labels);
  send_labels(*this, row_labels);
  send_ints(sel);
  Brush b;
  b.reply = read_byte();
  if (b.reply == 'b') {
    b.rows = read_int_list();
  }
  return b;
}

char Driver::spin(std::int32_t nr, std::int32_t nc, std::span<const float> data,
                  const std::vector<std::string>& col_labels, char axis,
                  std::span<const std::int32_t> sel) {
  send_byte('r');
  send_int(nr);
  send_int(nc);
  send_reals(data);
  send_labels(*this, col_labels);
  send_byte(axis);
  send_ints(sel);
  return read_byte();
}

char Driver::ext_discard(char sub, const std::string& bytes) {
  send_byte('z');
  send_byte(sub);
  send_counted(bytes);
  const char r = read_byte();
  // A 'z' has one more byte behind it, read here so that the next request does not take it for its
  // own reply.
  if (r == 'z') (void)read_byte();
  return r;
}

// No length is added, so the body must already hold any counts it needs, as those built by ps_list
// and ps_string_param do.
char Driver::ps_param(char c2, const std::string& body) {
  send_byte('z');
  send_byte('p');
  send_byte(c2);
  send(body.data(), body.size());
  return read_byte();
}

char Driver::ps_list(char c3, const std::vector<std::string>& lines) {
  std::string body(1, c3);
  // Appends the integer's four raw bytes. A list of just "ab" gives 1 for c3, 4 for the number of
  // lines, 4 for the length and 3 for the text with its NUL, 12 bytes in all.
  auto put_int = [&body](std::int32_t v) { body.append(reinterpret_cast<const char*>(&v), 4); };
  put_int(static_cast<std::int32_t>(lines.size()));
  for (const auto& l : lines) {
    put_int(static_cast<std::int32_t>(l.size() + 1));
    body += l;
    body.push_back('\0');
  }
  return ps_param('A', body);
}

char Driver::ps_string_param(char c2, const std::string& value) {
  std::string body;
  // The NUL is counted: "abc" is announced as 4.
  const auto n = static_cast<std::int32_t>(value.size() + 1);
  body.append(reinterpret_cast<const char*>(&n), 4);
  body += value;
  body.push_back('\0');
  return ps_param(c2, body);
}

}  // namespace vxhost
