// vxhost term: runs a command on a pseudo-terminal, keeps the screen of a
// VT240 for it (text and ReGIS graphics) and shows that screen on the
// user's terminal as images (sixel, kitty graphics or iTerm2's inline
// images, whichever the terminal draws), scaled to fit the user's window.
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/commands.h"
#include "host/client/files.h"
#include "host/screen/preview_regis.h"
#include "host/formats/image_protocol.h"
#include "host/formats/scale.h"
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
// Frames in a burst send what changed; once no frame has been needed for
// this long, a frame of the whole screen follows.
constexpr milliseconds settle_wait{250};
// After COMMAND has ended, output its children still write is read until
// the pseudo-terminal closes or stays silent this long.
constexpr milliseconds drain_silence{500};
// The cross-hair: arms of this many pixels each way.
constexpr int cross_arm = 16;
// While this many typed bytes wait for COMMAND to read them, the user's
// terminal is not read: the rest waits there, in order.
constexpr std::size_t typed_input_bound = 64 * 1024;

// COMMAND's terminal is the VT240's screen, whatever the user's window:
// 80 by 24 cells over 800 by 480 pixels, and a terminal type of the VT220
// family, which every terminfo database knows.
constexpr unsigned short command_columns = 80, command_rows = 24;
constexpr unsigned short command_x_pixels = 800, command_y_pixels = 480;
constexpr const char* command_term = "vt220";

// Exit statuses of the tool's own failures (COMMAND's status otherwise; 2
// for a wrong command line).
constexpr int status_terminal = 125;
constexpr int status_cannot_execute = 126;
constexpr int status_not_found = 127;

constexpr const char* term_usage =
    "usage: vxhost term [--protocol sixel|kitty|iterm2] [--record FILE] [--] COMMAND [ARG...]\n"
    "  runs COMMAND on a VT240 screen shown on this terminal as images\n"
    "  --protocol P   draw with image protocol P whatever the terminal says it can\n"
    "  --sixel        the same as --protocol sixel\n"
    "  --record FILE  copy everything COMMAND writes to its terminal into FILE\n";

volatile std::sig_atomic_t window_changed = 0;
volatile std::sig_atomic_t child_changed = 0;
volatile std::sig_atomic_t stop_signal = 0;

void on_window(int) { window_changed = 1; }
void on_child(int) { child_changed = 1; }
void on_stop(int sig) { stop_signal = sig; }

struct TermOptions {
  std::optional<ImageProtocol> protocol;  // forced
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
      o.protocol = ImageProtocol::Sixel;
    } else if (a == "--protocol" && i + 1 < args.size()) {
      o.protocol = image_protocol_named(args[++i]);
      if (!o.protocol) return std::nullopt;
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
      const int below = (picture_height_ + cell_height_ - 1) / cell_height_ + 1;
      const std::string restore = "\x1b[?1003l\x1b[?1006l\x1b[?1016l" + sixel_modes("\x1b[?80l") + "\x1b[?25h\x1b[" +
                                  std::to_string(below) + "H";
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

  // Clear the screen for the pictures: no cursor, images at the upper left
  // (sixel images without scrolling, set in the terminal around tmux too,
  // where the images go).
  void start_drawing(int cell_height, const FrameOptions& frames) {
    cell_height_ = std::max(1, cell_height);
    drawing_ = true;
    sixel_ = frames.protocol == ImageProtocol::Sixel;
    tmux_ = frames.tmux;
    write_all(1, "\x1b[?25l" + sixel_modes("\x1b[?80h") + "\x1b[H\x1b[2J");
  }
  // The picture's height and the text line's, for the line below it.
  void picture_height(int pixels, int cell_height) {
    picture_height_ = std::max(1, pixels);
    cell_height_ = std::max(1, cell_height);
  }
  const sigset_t& wait_mask() const { return wait_mask_; }

 private:
  struct termios saved_ {};
  sigset_t saved_mask_{}, wait_mask_{};
  struct sigaction saved_actions_[5]{};
  bool drawing_ = false;
  std::string sixel_modes(const std::string& modes) const {
    if (!sixel_) return {};
    return tmux_ ? modes + tmux_wrap(modes) : modes;
  }

  bool sixel_ = false, tmux_ = false;
  int cell_height_ = 20;
  int picture_height_ = 480;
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
    user_.start_drawing(cell_height(), encoder_->options());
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
    // The picture that stays is the last screen that held a drawing, as
    // the preview of the stream shows it: COMMAND's last act may have been
    // to erase it (a wrap-up, a new frame before it ended).
    Screen last = screen_.picture().whole_shown;
    if (dirty_ || !(last == last_sent_)) {
      const auto wait = last_frame_ + frame_interval - Clock::now();
      if (wait > Clock::duration::zero()) ::usleep(static_cast<useconds_t>(std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
      send_frame(std::move(last), true);
    } else if (!encoder_->last_was_whole()) {
      send_frame(std::move(last), true);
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

  // Ask whether the terminal draws kitty graphics, its name and version,
  // whether mouse reports in pixels are known, how large a character cell
  // is, how large the text area is and, last, for its primary device attributes; wait for those (the
  // other answers come first) and choose the image protocol: the one forced,
  // iTerm2's own when the terminal says it is iTerm2, sixel when the
  // attributes list it (4), else kitty graphics when the query was answered.
  // With a protocol forced the wait is short and the answers not checked.
  bool ask_terminal() {
    const char* tmux = std::getenv("TMUX");
    const bool in_tmux = tmux != nullptr && *tmux != '\0';
    write_all(1, (in_tmux ? tmux_wrap(kitty_query()) : kitty_query()) + "\x1b[>q\x1b[?1016$p\x1b[16t\x1b[14t\x1b[c");
    const auto deadline = Clock::now() + (options_.protocol ? attributes_wait / 4 : attributes_wait);
    // Typed bytes kept for COMMAND are bounded here too; an answer behind
    // more of them than that is not waited for.
    while (!facts_.attributes && Clock::now() < deadline && early_input_.size() < typed_input_bound) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (wait_readable(0, std::max(left, milliseconds{1}), user_.wait_mask()) > 0 && !read_user()) break;
      if (stop_signal != 0) return false;
    }
    std::optional<ImageProtocol> chosen = options_.protocol;
    const char* forcing = "force one with --protocol sixel|kitty|iterm2";
    if (!chosen && !facts_.attributes) {
      message_ = std::string(
                     "vxhost term: the terminal did not answer the device attributes request (ESC [ c); "
                     "run it in a terminal that draws sixel graphics (for example xterm -ti vt340), kitty graphics "
                     "or iTerm2's inline images, or ") + forcing;
      return false;
    }
    if (!chosen) {
      const std::vector<int>& a = *facts_.attributes;
      const bool sixel = std::find(a.begin() + (a.empty() ? 0 : 1), a.end(), 4) != a.end();
      if (says_iterm2()) chosen = ImageProtocol::Iterm2;
      else if (sixel) chosen = ImageProtocol::Sixel;
      else if (facts_.kitty_graphics) chosen = ImageProtocol::Kitty;
      if (!chosen) {
        std::string listed;
        for (const int v : a) listed += (listed.empty() ? "" : ";") + std::to_string(v);
        message_ = "vxhost term: this terminal draws none of the images vxhost term can send: its device attributes (" +
                   listed +
                   ") do not list 4 (sixel graphics), it did not answer the kitty graphics query, and it does not say "
                   "it is iTerm2 (TERM_PROGRAM, LC_TERMINAL or its answer to ESC [ > q); run it in one that does (for "
                   "example xterm -ti vt340, kitty or iTerm2), or " + forcing;
        return false;
      }
    }
    std::string why;
    if (!image_protocol_available(*chosen, why)) {
      message_ = "vxhost term: " + why;
      return false;
    }
    encoder_.emplace(FrameOptions{*chosen, in_tmux});
    return true;
  }

  bool says_iterm2() const {
    for (const char* name : {"TERM_PROGRAM", "LC_TERMINAL"}) {
      const char* v = std::getenv(name);
      if (v != nullptr && (std::strcmp(v, "iTerm.app") == 0 || std::strcmp(v, "iTerm2") == 0)) return true;
    }
    return facts_.terminal_name.rfind("iTerm2", 0) == 0;
  }

  int cell_width() const {
    if (facts_.cell_width > 0) return facts_.cell_width;
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_xpixel >= ws.ws_col) return ws.ws_xpixel / ws.ws_col;
    return text_cell_width_default;
  }
  int cell_height() const {
    if (facts_.cell_height > 0) return facts_.cell_height;
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_ypixel >= ws.ws_row) return ws.ws_ypixel / ws.ws_row;
    return text_cell_height_default;
  }

  // The user's window in pixels: as its terminal gives it with the window
  // size, else as it answered "\e[14t", else its cells times their size.
  FitWindow user_window() const {
    FitWindow window;
    window.bottom_line = cell_height();
    struct winsize ws {};
    const bool known = ::ioctl(0, TIOCGWINSZ, &ws) == 0;
    if (known && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      window.size = {ws.ws_xpixel, ws.ws_ypixel};
    } else if (facts_.window_width > 0 && facts_.window_height > 0) {
      window.size = {facts_.window_width, facts_.window_height};
    } else if (known && ws.ws_col > 0 && ws.ws_row > 0) {
      window.size = {std::int64_t{ws.ws_col} * cell_width(), std::int64_t{ws.ws_row} * cell_height()};
    }
    return window;
  }

  int start_command() {
    struct winsize ws {};
    ws.ws_row = command_rows;
    ws.ws_col = command_columns;
    ws.ws_xpixel = command_x_pixels;
    ws.ws_ypixel = command_y_pixels;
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
      ::setenv("TERM", command_term, 1);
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
      else if (!encoder_->last_was_whole()) shorten(std::chrono::duration_cast<milliseconds>(last_frame_ + settle_wait - now));
      if (input_.pending()) shorten(lone_escape_wait);
      if (ended) shorten(std::chrono::duration_cast<milliseconds>(last_output + drain_silence - now));

      // Typed bytes beyond the bound wait in the user's terminal until
      // COMMAND reads what is kept for it.
      const short user_events = to_child_.size() < typed_input_bound ? POLLIN : 0;
      struct pollfd fds[2] = {{user_open ? 0 : -1, user_events, 0}, {master_open ? master_ : -1, POLLIN, 0}};
      if (!to_child_.empty() && master_open) fds[1].events |= POLLOUT;
      struct timespec ts {};
      if (timeout.count() >= 0) ts = {static_cast<time_t>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000) * 1000000L};
      const int ready = ::ppoll(fds, 2, timeout.count() >= 0 ? &ts : nullptr, &user_.wait_mask());

      if (window_changed != 0) {
        window_changed = 0;
        window_resized();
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
      if (input_.pending() && Clock::now() - input_.pending_since() >= lone_escape_wait) {
        handle(input_.flush());
        flush_to_child();
      }
      if (dirty_ && Clock::now() - last_frame_ >= frame_interval) send_frame(screen_.view(), false);
      else if (!dirty_ && !encoder_->last_was_whole() && Clock::now() - last_frame_ >= settle_wait)
        send_frame(screen_.view(), true);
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
    if (master_ < 0 || to_child_.empty()) return;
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
    flush_to_child();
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
          dirty_ = true;  // the fit may change
        }
        return;
      case InputKind::WindowSize:
        if (e.values.size() >= 2 && e.values[0] > 0 && e.values[1] > 0) {
          facts_.window_height = e.values[0];
          facts_.window_width = e.values[1];
          dirty_ = true;
        }
        return;
      case InputKind::GraphicsReply: {
        // "i=31;OK" answers the query; the frames ask for no answers.
        const std::size_t semi = e.text.find(';');
        const std::string keys = e.text.substr(0, semi);
        const std::string id = "i=" + std::to_string(kitty_query_id);
        const bool ours = keys == id || keys.rfind(id + ",", 0) == 0 || keys.find("," + id) != std::string::npos;
        if (ours && semi != std::string::npos && e.text.compare(semi + 1, std::string::npos, "OK") == 0)
          facts_.kitty_graphics = true;
        return;
      }
      case InputKind::TerminalName:
        facts_.terminal_name = e.text;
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
      if (e.kind == InputKind::Bytes || e.kind == InputKind::Key || e.kind == InputKind::Arrow) to_child_ += e.bytes;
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
    dirty_ = true;
  }

  // The screen pixel under the mouse, through the scale of the picture the
  // user sees; a report beyond the picture is taken at its edge.
  PixelPoint mouse_pixel(const InputEvent& e) const {
    std::int64_t x = std::int64_t{e.x} - 1, y = std::int64_t{e.y} - 1;
    if (!facts_.pixel_mouse) {
      const std::int64_t w = cell_width(), h = cell_height();
      x = x * w + w / 2;
      y = y * h + h / 2;
    }
    const SourcePixel p = source_pixel(fit_, x, y);
    return {p.x, p.y};
  }

  void move_cross(int dx, int dy) { move_cross_to({cross_.x + dx, cross_.y + dy}); }
  void move_cross_to(PixelPoint p) {
    const Screen& s = screen_size_;
    cross_ = {std::clamp(p.x, 0, s.width - 1), std::clamp(p.y, 0, s.height - 1)};
    dirty_ = true;
  }

  // ---- frames ----

  // The screen as the user's window shows it: the cross-hair over it while
  // it is up, scaled to fit the window, the old picture cleared away when
  // the size changes.  whole: every pixel; otherwise what changed since the
  // last frame, where the protocol allows it.
  void send_frame(Screen view, bool whole) {
    screen_size_.width = view.width;
    screen_size_.height = view.height;
    // The text cursor while COMMAND runs; the picture left at the end has
    // none, as the preview.
    if (child_ > 0)
      if (const auto cursor = screen_.text_cursor()) draw_text_cursor(view, *cursor);
    if (locating_) {
      for (int d = -cross_arm; d <= cross_arm; ++d) {
        view.invert(cross_.x + d, cross_.y);
        if (d != 0) view.invert(cross_.x, cross_.y + d);
      }
    }
    const PictureFit fit = fit_picture(view.width, view.height, user_window());
    const bool resized = !(fit == fit_);
    fit_ = fit;
    user_.picture_height(fit.height, cell_height());
    const GreyImage picture = scale_image(grey_image(view), fit);
    std::string error;
    const std::string bytes = encoder_->frame(picture, whole || resized, error);
    if (!bytes.empty()) write_all(1, (resized ? "\x1b[2J\x1b[H" : "\x1b[H") + bytes);
    else if (!error.empty() && message_.empty()) message_ = "vxhost term: cannot draw a frame: " + error;
    if (!locating_) last_sent_ = std::move(view);
    last_frame_ = Clock::now();
    dirty_ = false;
  }


  // COMMAND's terminal keeps its size (the VT240 screen does not change);
  // the picture is fitted to the window again.  A window known only from
  // its answer is asked again.
  void window_resized() {
    struct winsize ws {};
    if (::ioctl(0, TIOCGWINSZ, &ws) != 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0) write_all(1, "\x1b[14t");
    dirty_ = true;  // the terminal may have cleared its picture
    if (encoder_) encoder_->forget();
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
    int window_width = 0, window_height = 0;  // as answered to "\e[14t"
    bool kitty_graphics = false;  // the kitty graphics query was answered OK
    std::string terminal_name;    // the answer to ESC [ > q
  };

  const TermOptions& options_;
  UserTerminal& user_;
  Facts facts_;
  std::optional<FrameEncoder> encoder_;  // once the protocol is chosen
  InputParser input_;
  TerminalScreen screen_{false};
  Screen screen_size_;
  Screen last_sent_;  // the last picture sent without a cross-hair
  PictureFit fit_{800, 480, 800, 480};  // the scale of the last picture sent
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
