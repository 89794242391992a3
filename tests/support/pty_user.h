// A user at a terminal, played through a pseudo-terminal: a program runs on
// its slave side; the user reads everything the program writes, answers the
// terminal questions it asks, types and resizes the window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vxtest {

struct PtyUserOptions {
  std::vector<std::string> argv;  // the program and its arguments
  std::string dir;                // working directory; empty: the current one
  int rows = 24, columns = 80, x_pixels = 800, y_pixels = 480;
  // Answers of the terminal, sent when the question appears in the output;
  // an empty answer is no answer.
  std::string attributes = "\x1b[?62;4;22c";  // to "\e[c"
  std::string pixel_mouse_mode;                // to "\e[?1016$p"
  std::string cell_size;                       // to "\e[16t"
  std::string kitty_graphics;                  // to the kitty graphics query "\e_Gi=31,"
  std::string terminal_name;                   // to "\e[>q"
  // NAME=VALUE set for the program; TMUX, TERM_PROGRAM and LC_TERMINAL are
  // unset unless given here, so that the tests' own terminal does not show.
  std::vector<std::string> env;
  std::string window_size;                     // to "\e[14t"
};

class PtyUser {
 public:
  explicit PtyUser(const PtyUserOptions& options);
  ~PtyUser();
  PtyUser(const PtyUser&) = delete;
  PtyUser& operator=(const PtyUser&) = delete;

  // Read until the output satisfies done or timeout_ms pass; true if it did.
  bool wait_for(const std::function<bool(const std::string&)>& done, int timeout_ms = 20000);
  // Read until needle has appeared count times.
  bool wait_for(const std::string& needle, std::size_t count = 1, int timeout_ms = 20000);
  void type(const std::string& keys);
  // Type keys while reading the output, as far as the program takes them:
  // stops when they are all written or when the terminal has taken none for
  // stall_ms.  The bytes written.
  std::size_t offer(const std::string& keys, int stall_ms);
  void resize(int rows, int columns, int x_pixels, int y_pixels);
  // The terminal's answer to "\e[14t" from now on.
  void answer_window_size(const std::string& answer) { options_.window_size = answer; }
  // Read to the end of the output and wait for the program: its exit status,
  // 128 + the signal, or -1 when it did not end in time (it is killed).
  int wait_exit(int timeout_ms = 30000);
  const std::string& output() const { return out_; }
  // When the byte at offset of the output arrived, in seconds from the start.
  double arrival(std::size_t offset) const;
  pid_t pid() const { return pid_; }

 private:
  bool read_some(int timeout_ms);
  void answer();

  PtyUserOptions options_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  std::size_t answered_ = 0;  // output up to here has been answered
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::vector<std::pair<std::size_t, double>> arrivals_;  // output offset of each read, its time
};

}  // namespace vxtest
