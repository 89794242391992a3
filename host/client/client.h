// The host client library: starts the driver the way the host does (request
// pipe on descriptor 15, reply pipe on 16, a terminal on standard input and
// standard error) and speaks its request protocol.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vxhost {

enum class TerminalKind {
  Pty,   // a pseudo-terminal: standard input and standard error are its slave
  Pipe,  // standard error into a pipe read by the client, standard input from a pipe
  File,  // standard error into a file, standard input from a pipe
  Inherit,  // the caller's own standard input and standard error
};

struct DriverOptions {
  std::string driver_path;                // default: the vxregis beside this program
  std::vector<std::string> env_set;       // "NAME=value" added to the environment
  std::vector<std::string> env_unset;     // names removed from the environment
  TerminalKind terminal = TerminalKind::Pipe;
  std::string terminal_file;              // for TerminalKind::File
  std::string working_dir;                // empty: the current directory
  bool collect_terminal = true;           // read terminal output in the background
  bool sigint_ignored = false;            // start the driver with SIGINT ignored
  long address_space_limit = 0;           // RLIMIT_AS in bytes, 0 for none
  // Run in the child just before the driver is executed, after its
  // descriptors and working directory are set (tests use it to start the
  // driver with odd descriptors or as another user).
  std::function<void()> in_child;
};

// What a reply carries, read with a timeout.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Block = std::array<float, 200>;

class Driver {
 public:
  explicit Driver(const DriverOptions& options = {});
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Raw request bytes.
  void send(const void* data, std::size_t n);
  void send_byte(char c) { send(&c, 1); }
  void send_int(std::int32_t v) { send(&v, 4); }
  void send_real(float v) { send(&v, 4); }
  void send_reals(std::span<const float> v) { send(v.data(), v.size() * 4); }
  void send_ints(std::span<const std::int32_t> v) { send(v.data(), v.size() * 4); }
  // A count, then that many values or bytes.
  void send_counted(std::span<const float> v) {
    send_int(static_cast<std::int32_t>(v.size()));
    send_reals(v);
  }
  void send_counted(std::span<const std::int32_t> v) {
    send_int(static_cast<std::int32_t>(v.size()));
    send_ints(v);
  }
  void send_counted(std::string_view bytes) {
    send_int(static_cast<std::int32_t>(bytes.size()));
    send(bytes.data(), bytes.size());
  }

  // Raw reply bytes; throw ProtocolError on timeout or end of input.
  void read_exact(void* data, std::size_t n, int timeout_ms = 10000);
  char read_byte(int timeout_ms = 10000);
  std::int32_t read_int(int timeout_ms = 10000);
  float read_real(int timeout_ms = 10000);
  // True when a reply byte arrives within the timeout (it is left unread).
  bool reply_ready(int timeout_ms);

  // Terminal side.
  int terminal_fd() const { return terminal_master_; }  // pty master or input pipe
  int terminal_output_fd() const { return terminal_out_; }  // read it when not collecting
  void type(const std::string& keys);                    // keyboard input
  std::string terminal_output() const;                   // everything collected so far
  // Wait until the collected output contains text (true) or the timeout ends.
  bool wait_terminal(const std::string& text, int timeout_ms = 10000) const;
  void clear_terminal();

  pid_t pid() const { return pid_; }
  void interrupt();        // SIGINT to the driver
  void close_requests();   // end of input on descriptor 15
  void close_replies();    // the host stops reading replies
  int wait_exit(int timeout_ms = 10000);  // exit status, or -1 when it did not end

  // Requests.  Each returns the reply byte; the values that follow it
  // are read only when it equals the request's command byte.
  Block init();                                    // "I"
  Block init_with(std::span<const float> params);  // "M"
  char sync();                                     // "W"
  struct Point {
    char reply = 0;
    float x = 0, y = 0;
  };
  Point lines(std::span<const float> x, std::span<const float> y);     // "L"
  Point points(std::span<const float> x, std::span<const float> y);    // "P"
  Point polygon(std::span<const float> x, std::span<const float> y);   // "G"
  Point segments(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
                 std::span<const float> y2);                           // "S"
  Point text(float x, float y, float adj, const std::string& s);       // "T"
  // "T" of the characters s followed by that many blanks, which are sent in
  // pieces rather than held.
  Point text(float x, float y, float adj, std::string_view s, std::size_t blanks);
  char set_params(std::span<const float> pairs);                       // "D"
  char eject();                                                        // "E"
  char wrap();                                                         // "X"
  char redraw();                                                       // "d"
  char printgraph(const std::string& options);                         // "s"
  char defer(int mode, const std::string& name);                       // "C"
  char image(std::span<const float> x, std::span<const float> y, std::span<const float> z,
             float zlow, float zhigh, float missing);                  // "i"
  char colour_map(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
                  std::span<const std::int32_t> c, std::span<const std::int32_t> d);  // "c"
  struct Mode {
    char reply = 0, mode = 0;
  };
  Mode mode(char m);                                                   // "m"
  struct Locator {
    char reply = 0;
    float x = 0, y = 0;
    std::int32_t key = 0;
  };
  Locator locate(char kind);                                           // "q"
  struct Positions {
    char reply = 0;
    std::vector<float> x, y;
  };
  Positions read_points(std::int32_t nmax);                            // "Q"
  struct Menu {
    char reply = 0;
    std::int32_t selection = 0;
  };
  Menu menu(const std::vector<std::string>& items);                    // "z" "m", items[0] the title
  struct Hook {
    char reply = 0;
    std::vector<std::int32_t> a, b;
  };
  Hook hook(std::int32_t code, std::span<const std::int32_t> a, std::span<const std::int32_t> b);  // "h"
  struct Brush {
    char reply = 0;
    std::vector<std::int32_t> rows;
  };
  Brush brush(std::int32_t nr, std::int32_t nc, std::span<const float> data,
              const std::vector<std::string>& col_labels,
              const std::vector<std::string>& row_labels, std::span<const std::int32_t> sel);  // "b"
  char spin(std::int32_t nr, std::int32_t nc, std::span<const float> data,
            const std::vector<std::string>& col_labels, char axis,
            std::span<const std::int32_t> sel);                        // "r"
  char ext_discard(char sub, const std::string& bytes);                // "z" other: "z" then 0x00
  // "z" "p" requests: the body after c2 is sent as given.
  char ps_param(char c2, const std::string& body);
  char ps_list(char c3, const std::vector<std::string>& lines);        // "z" "p" "A" c3 list
  char ps_string_param(char c2, const std::string& value);             // "C", "o", "t": NUL appended

 private:
  void start(const DriverOptions& options);
  Point point_reply(char cmd);
  // A count and that many integers.
  std::vector<std::int32_t> read_int_list();
  // A request of one list of points, x then y, and its reply.
  Point points_request(char cmd, std::span<const float> x, std::span<const float> y);
  char ack_reply(char cmd);

  pid_t pid_ = -1;
  int request_fd_ = -1;       // our end of the request pipe
  int reply_fd_ = -1;         // our end of the reply pipe
  int terminal_master_ = -1;  // pty master, or the write end of the input pipe
  int terminal_out_ = -1;     // where terminal output is read (pty master or pipe)
  struct Collector;
  Collector* collector_ = nullptr;
};

// The folder of the running program, with its trailing slash; empty when
// it cannot be found.
std::string program_dir();

// Path of the vxregis program next to the running vxhost, or on PATH.
std::string default_driver_path();

}  // namespace vxhost
