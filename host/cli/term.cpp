// vxhost term: runs a command on a pseudo-terminal, keeps the screen of a
// VT240 for it (text and ReGIS graphics) and shows that screen on the
// user's terminal as sixel images.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/commands.h"
#include "host/client/files.h"
#include "host/screen/preview_regis.h"
#include "host/formats/sixel.h"
#include "host/cli/term_input.h"

namespace vxhost {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// At most 25 frames a second; every burst of output ends with one more.
constexpr milliseconds frame_interval{40};
// An escape that no further byte follows within this time is the Escape key.
constexpr milliseconds lone_escape_wait{50};
// How long the terminal may take to answer the device attributes request.
constexpr milliseconds attributes_wait{2000};
// After COMMAND has ended, output its children still write is read until
// the pseudo-terminal closes or stays silent this long.
constexpr milliseconds drain_silence{500};
// The cross-hair: arms of this many pixels each way.
constexpr int cross_arm = 16;

// Exit statuses of the tool's own failures (COMMAND's status otherwise; 2
// for a wrong command line).
constexpr int status_terminal = 125;
constexpr int status_cannot_execute = 126;
constexpr int status_not_found = 127;

constexpr const char* term_usage =
    "usage: vxhost term [--sixel] [--record FILE] [--] COMMAND [ARG...]\n"
    "  runs COMMAND on a VT240 screen shown on this terminal as sixel images\n"
    "  --sixel        draw sixel images even when the terminal does not say it can\n"
    "  --record FILE  copy everything COMMAND writes to its terminal into FILE\n";

volatile std::sig_atomic_t window_changed = 0;
volatile std::sig_atomic_t child_changed = 0;
volatile std::sig_atomic_t stop_signal = 0;

void on_window(int) { window_changed = 1; }
void on_child(int) { child_changed = 1; }
void on_stop(int sig) { stop_signal = sig; }

struct TermOptions {
  bool sixel = false;
  std::string record;
  std::vector<std::string> command;
};

std::optional<TermOptions> parse_options(const Args& args) {
  TermOptions o;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--sixel") {
      o.sixel = true;
    } else if (a == "--record" && i + 1 < args.size()) {
      o.record = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      return std::nullopt;
    } else {
      break;
    }
  }
  o.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (o.command.empty()) return std::nullopt;
  return o;
}

// The user's terminal for the length of the session: raw input, the signals
// this tool waits for blocked outside its waits, and on the way out the
// modes put back and the cursor below the picture.
class UserTerminal {
 public:
  UserTerminal() {
    ::tcgetattr(0, &saved_);
    struct termios raw = saved_;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSADRAIN, &raw);
    sigset_t waited;
    sigemptyset(&waited);
    for (const int sig : {SIGWINCH, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&waited, sig);
    ::sigprocmask(SIG_BLOCK, &waited, &saved_mask_);
    wait_mask_ = saved_mask_;
    for (const int sig : {SIGWINCH, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigdelset(&wait_mask_, sig);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_window;
    ::sigaction(SIGWINCH, &sa, &saved_actions_[0]);
    sa.sa_handler = on_child;
    ::sigaction(SIGCHLD, &sa, &saved_actions_[1]);
    sa.sa_handler = on_stop;
    ::sigaction(SIGINT, &sa, &saved_actions_[2]);
    ::sigaction(SIGTERM, &sa, &saved_actions_[3]);
    ::sigaction(SIGHUP, &sa, &saved_actions_[4]);
  }
  ~UserTerminal() {
    if (drawing_) {
      // Mouse reports off, sixel scrolling back on, the cursor shown again
      // on the line below the picture.
      const int below = (480 + cell_height_ - 1) / cell_height_ + 1;
      const std::string restore =
          "\x1b[?1003l\x1b[?1006l\x1b[?1016l\x1b[?80l\x1b[?25h\x1b[" + std::to_string(below) + "H";
      write_all(1, restore);
    }
    ::tcsetattr(0, TCSADRAIN, &saved_);
    ::sigaction(SIGWINCH, &saved_actions_[0], nullptr);
    ::sigaction(SIGCHLD, &saved_actions_[1], nullptr);
    ::sigaction(SIGINT, &saved_actions_[2], nullptr);
    ::sigaction(SIGTERM, &saved_actions_[3], nullptr);
    ::sigaction(SIGHUP, &saved_actions_[4], nullptr);
    ::sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  UserTerminal(const UserTerminal&) = delete;
  UserTerminal& operator=(const UserTerminal&) = delete;

  // Clear the screen for the pictures: no cursor, sixel images at the upper
  // left without scrolling.
  void start_drawing(int cell_height) {
    cell_height_ = std::max(1, cell_height);
    drawing_ = true;
    write_all(1, "\x1b[?25l\x1b[?80h\x1b[H\x1b[2J");
  }
  const sigset_t& wait_mask() const { return wait_mask_; }

 private:
  struct termios saved_ {};
  sigset_t saved_mask_{}, wait_mask_{};
  struct sigaction saved_actions_[5]{};
  bool drawing_ = false;
  int cell_height_ = 20;
};

int wait_readable(int fd, milliseconds timeout, const sigset_t& mask) {
  struct pollfd p {fd, POLLIN, 0};
  const auto ms = timeout.count();
  struct timespec ts {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  return ::ppoll(&p, 1, &ts, &mask);
}

class Session {
 public:
  Session(const TermOptions& options, UserTerminal& user) : options_(options), user_(user) {}

  int run() {
    if (!ask_terminal()) return status_terminal;
    if (!options_.record.empty()) {
      record_fd_ = ::open(options_.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (record_fd_ < 0) {
        message_ = "vxhost term: cannot write " + options_.record + ": " + std::strerror(errno);
        return status_terminal;
      }
    }
    const int started = start_command();
    if (started != 0) return started;
    user_.start_drawing(cell_height());
    dirty_ = true;  // the empty screen at once
    to_child_ += early_input_;
    loop();
    // What the stream left unfinished, and the last picture if it has not
    // been sent, within the frame rate still; a cross-hair nobody answers
    // any more goes.
    screen_.finish();
    if (locating_) {
      locating_ = false;
      dirty_ = true;
    }
    if (dirty_ || !(screen_.view() == last_sent_)) {
      const auto wait = last_frame_ + frame_interval - Clock::now();
      if (wait > Clock::duration::zero()) ::usleep(static_cast<useconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
      send_frame();
    }
    return exit_status_;
  }

  ~Session() {
    if (master_ >= 0) ::close(master_);
    if (record_fd_ >= 0) ::close(record_fd_);
  }

  // A message for the user's terminal once it is back to normal.
  const std::string& message() const { return message_; }

 private:
  // ---- before COMMAND starts ----

  // Ask for the primary device attributes (and, on the way, whether mouse
  // reports in pixels are known and how large a character cell is), wait
  // for them (the other answers come first) and check that they list sixel
  // graphics (4).  With --sixel the wait is short and the answer not checked.
  bool ask_terminal() {
    write_all(1, "\x1b[?1016$p\x1b[16t\x1b[c");
    const auto deadline = Clock::now() + (options_.sixel ? attributes_wait / 4 : attributes_wait);
    while (!facts_.attributes && Clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (wait_readable(0, std::max(left, milliseconds{1}), user_.wait_mask()) > 0 && !read_user()) break;
      if (stop_signal != 0) return false;
    }
    if (options_.sixel) return true;
    if (!facts_.attributes) {
      message_ =
          "vxhost term: the terminal did not answer the device attributes request (ESC [ c); "
          "run it in a terminal that draws sixel graphics (for example xterm -ti vt340), "
          "or pass --sixel if this one does";
      return false;
    }
    const std::vector<int>& a = *facts_.attributes;
    if (std::find(a.begin() + (a.empty() ? 0 : 1), a.end(), 4) == a.end()) {
      std::string listed;
      for (const int v : a) listed += (listed.empty() ? "" : ";") + std::to_string(v);
      message_ = "vxhost term: this terminal does not draw sixel graphics: its device attributes (" + listed +
                 ") do not list 4; run it in one that does (for example xterm -ti vt340), "
                 "or pass --sixel if it draws them all the same";
      return false;
    }
    return true;
  }

  int cell_width() const {
    if (facts_.cell_width > 0) return facts_.cell_width;
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_xpixel > 0) return ws.ws_xpixel / ws.ws_col;
    return text_cell_width_default;
  }
  int cell_height() const {
    if (facts_.cell_height > 0) return facts_.cell_height;
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_ypixel > 0) return ws.ws_ypixel / ws.ws_row;
    return text_cell_height_default;
  }

  int start_command() {
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) ws = {24, 80, 0, 0};
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
      message_ = std::string("vxhost term: cannot open a pseudo-terminal: ") + std::strerror(errno);
      return status_terminal;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
      message_ = std::string("vxhost term: pipe: ") + std::strerror(errno);
      return status_terminal;
    }
    std::vector<char*> argv;
    for (const auto& a : options_.command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    child_ = ::fork();
    if (child_ < 0) {
      message_ = std::string("vxhost term: fork: ") + std::strerror(errno);
      return status_terminal;
    }
    if (child_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      if (slave > 2) ::close(slave);
      struct sigaction sa {};
      sa.sa_handler = SIG_DFL;
      for (const int sig : {SIGWINCH, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(sig, &sa, nullptr);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execvp(argv[0], argv.data());
      const int e = errno;
      ssize_t ignored = ::write(report[1], &e, sizeof e);
      (void)ignored;
      ::_exit(status_not_found);
    }
    ::close(slave);
    ::close(report[1]);
    int e = 0;
    ssize_t n;
    do n = ::read(report[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof e)) {
      ::waitpid(child_, nullptr, 0);
      child_ = -1;
      message_ = "vxhost term: cannot run " + options_.command[0] + ": " + std::strerror(e);
      return e == ENOENT ? status_not_found : status_cannot_execute;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return 0;
  }

  // ---- the session ----

  void loop() {
    bool master_open = true, user_open = true;
    std::optional<Clock::time_point> ended;  // when COMMAND ended
    auto last_output = Clock::now();
    for (;;) {
      const auto now = Clock::now();
      if (ended && (!master_open || now - last_output >= drain_silence)) break;
      milliseconds timeout{-1};
      auto shorten = [&](milliseconds t) {
        t = std::max(t, milliseconds{0});
        if (timeout.count() < 0 || t < timeout) timeout = t;
      };
      if (dirty_) shorten(std::chrono::duration_cast<milliseconds>(last_frame_ + frame_interval - now));
      if (input_.pending()) shorten(lone_escape_wait);
      if (ended) shorten(std::chrono::duration_cast<milliseconds>(last_output + drain_silence - now));

      struct pollfd fds[2] = {{user_open ? 0 : -1, POLLIN, 0}, {master_open ? master_ : -1, POLLIN, 0}};
      if (!to_child_.empty() && master_open) fds[1].events |= POLLOUT;
      struct timespec ts {};
      if (timeout.count() >= 0) ts = {static_cast<time_t>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000) * 1000000L};
      const int ready = ::ppoll(fds, 2, timeout.count() >= 0 ? &ts : nullptr, &user_.wait_mask());

      if (window_changed != 0) {
        window_changed = 0;
        pass_window_size();
      }
      if (child_changed != 0) {
        child_changed = 0;
        if (reap()) {
          ended = Clock::now();
          last_output = *ended;
        }
      }
      if (stop_signal != 0) {
        // Passed on to COMMAND, which decides how it ends.
        if (child_ > 0) ::kill(-child_, stop_signal);
        stop_signal = 0;
      }
      if (ready > 0) {
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
          if (read_command()) last_output = Clock::now();
          else if (fds[1].revents & (POLLHUP | POLLERR)) master_open = false;
        }
        if (fds[1].revents & POLLOUT) flush_to_child();
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !read_user()) {
          // The user's terminal is gone: COMMAND is hung up on, as a
          // terminal that closes does.
          user_open = false;
          if (child_ > 0) ::kill(-child_, SIGHUP);
        }
      }
      if (input_.pending() && Clock::now() - input_.pending_since() >= lone_escape_wait) handle(input_.flush());
      if (dirty_ && Clock::now() - last_frame_ >= frame_interval) send_frame();
    }
  }

  // Output from COMMAND's side; false when there was none.
  bool read_command() {
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    const std::string_view bytes(buf, static_cast<std::size_t>(n));
    if (record_fd_ >= 0) write_all(record_fd_, bytes);
    screen_.feed(bytes);
    dirty_ = true;
    switch (screen_.take_report_request()) {
      case ReportRequest::Position:
        to_child_ += screen_.position_report(screen_.graphics_position()) + "\r";
        flush_to_child();
        break;
      case ReportRequest::InteractivePosition:
        start_locate();
        break;
      case ReportRequest::None:
        break;
    }
    return true;
  }

  void flush_to_child() {
    const WriteResult r = write_all(master_, to_child_, WhenFull::Stop);
    if (r.error == EAGAIN) to_child_.erase(0, r.written);  // the rest when the child reads
    else to_child_.clear();                                 // all written, or nobody reads any more
  }

  // False at the end of the user's input.
  bool read_user() {
    char buf[4096];
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    for (const InputEvent& e : input_.parse(std::string_view(buf, static_cast<std::size_t>(n)))) handle(e);
    return true;
  }

  void handle(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) handle(e);
  }

  void handle(const InputEvent& e) {
    switch (e.kind) {
      case InputKind::Attributes:
        facts_.attributes = e.values;
        return;
      case InputKind::ModeReport:
        // 1016: mouse reports in pixels; 1 or 2 says the mode is known.
        if (e.values.size() >= 2 && e.values[0] == 1016 && (e.values[1] == 1 || e.values[1] == 2))
          facts_.pixel_mouse = true;
        return;
      case InputKind::CellSize:
        if (e.values.size() >= 2 && e.values[0] > 0 && e.values[1] > 0) {
          facts_.cell_height = e.values[0];
          facts_.cell_width = e.values[1];
        }
        return;
      default:
        break;
    }
    if (child_ <= 0 && master_ < 0) {
      // Typed before COMMAND runs: kept for it.
      if (e.kind == InputKind::Bytes || e.kind == InputKind::Key) early_input_ += e.bytes;
      return;
    }
    if (!locating_) {
      if (e.kind == InputKind::Bytes || e.kind == InputKind::Key || e.kind == InputKind::Arrow) {
        to_child_ += e.bytes;
        flush_to_child();
      }
      return;
    }
    switch (e.kind) {
      case InputKind::Arrow:
        move_cross(e.dx * e.step, e.dy * e.step);
        break;
      case InputKind::Mouse: {
        move_cross_to(mouse_pixel(e));
        if (e.press && !e.motion && e.button >= 0 && e.button <= 2) end_locate(static_cast<char>('1' + e.button));
        break;
      }
      case InputKind::Bytes:
        for (std::size_t k = 0; k < e.bytes.size(); ++k) {
          if (!locating_) {
            to_child_ += e.bytes.substr(k);
            flush_to_child();
            break;
          }
          // Ctrl-C gives up the position as Return does.
          end_locate(e.bytes[k] == '\x03' ? '\r' : e.bytes[k]);
        }
        break;
      default:
        break;  // other keys do nothing while the cross-hair is up
    }
  }

  // ---- graphic input ----

  void start_locate() {
    locating_ = true;
    cross_ = screen_.graphics_position();
    write_all(1, facts_.pixel_mouse ? "\x1b[?1003h\x1b[?1006h\x1b[?1016h" : "\x1b[?1003h\x1b[?1006h");
    dirty_ = true;
  }

  void end_locate(char key) {
    locating_ = false;
    write_all(1, "\x1b[?1003l\x1b[?1006l\x1b[?1016l");
    to_child_ += key;
    to_child_ += screen_.position_report(cross_) + "\r";
    flush_to_child();
    dirty_ = true;
  }

  PixelPoint mouse_pixel(const InputEvent& e) const {
    if (facts_.pixel_mouse) return {e.x - 1, e.y - 1};
    const int w = cell_width(), h = cell_height();
    return {(e.x - 1) * w + w / 2, (e.y - 1) * h + h / 2};
  }

  void move_cross(int dx, int dy) { move_cross_to({cross_.x + dx, cross_.y + dy}); }
  void move_cross_to(PixelPoint p) {
    const Screen& s = screen_size_;
    cross_ = {std::clamp(p.x, 0, s.width - 1), std::clamp(p.y, 0, s.height - 1)};
    dirty_ = true;
  }

  // ---- frames ----

  void send_frame() {
    Screen view = screen_.view();
    screen_size_.width = view.width;
    screen_size_.height = view.height;
    if (locating_) {
      for (int d = -cross_arm; d <= cross_arm; ++d) {
        view.invert(cross_.x + d, cross_.y);
        if (d != 0) view.invert(cross_.x, cross_.y + d);
      }
    }
    write_all(1, "\x1b[H" + encode_sixel(view));
    if (!locating_) last_sent_ = std::move(view);
    last_frame_ = Clock::now();
    dirty_ = false;
  }

  void pass_window_size() {
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) == 0 && master_ >= 0) ::ioctl(master_, TIOCSWINSZ, &ws);
    dirty_ = true;  // the terminal may have cleared its picture
  }

  // True when COMMAND has ended; its status is then kept.
  bool reap() {
    if (child_ <= 0) return false;
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) != child_) return false;
    child_ = 0;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  static constexpr int text_cell_width_default = 10;
  static constexpr int text_cell_height_default = 20;

  struct Facts {
    std::optional<std::vector<int>> attributes;
    bool pixel_mouse = false;
    int cell_width = 0, cell_height = 0;
  };

  const TermOptions& options_;
  UserTerminal& user_;
  Facts facts_;
  InputParser input_;
  TerminalScreen screen_{false};
  Screen screen_size_;
  Screen last_sent_;  // the last picture sent without a cross-hair
  int master_ = -1;
  int record_fd_ = -1;
  pid_t child_ = -1;
  int exit_status_ = 0;
  std::string to_child_, early_input_;
  bool dirty_ = false;
  Clock::time_point last_frame_{};
  bool locating_ = false;
  PixelPoint cross_;
  std::string message_;
};

}  // namespace

int cmd_term(const Args& args) {
  if (help_asked(args)) return show_help(term_usage);
  const auto options = parse_options(args);
  if (!options) return usage_error(term_usage);
  if (::isatty(0) == 0 || ::isatty(1) == 0) {
    std::fputs("vxhost term: standard input and standard output must be a terminal\n", stderr);
    return status_terminal;
  }
  std::string message;
  int status = 0;
  {
    UserTerminal user;
    Session session(*options, user);
    status = session.run();
    message = session.message();
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

}  // namespace vxhost
