#include "host/cli/play.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "host/cli/commands.h"
#include "host/client/files.h"
#include "host/client/shown.h"
#include "host/cli/postscript_settings.h"

namespace vxhost {

namespace {

// The methods a driver can printgraph, as it lists them with --methods (one
// a line, the default first); empty when it cannot say (it is not there, or
// lists none, or fails).  Asked as a person asks: neither descriptor 15 nor
// 16 open, nothing on standard input, its standard error thrown away.
std::vector<std::string> driver_methods(const std::string& driver_path) {
  const std::string path = driver_path.empty() ? default_driver_path() : driver_path;
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    if (null > 2) ::close(null);
    ::close(out[0]);
    if (out[1] > 2) ::close(out[1]);
    ::close(15);
    ::close(16);
    ::execlp(path.c_str(), path.c_str(), "--methods", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[512];
  for (;;) {
    const ssize_t got = ::read(out[0], buf, sizeof buf);
    if (got > 0) {
      text.append(buf, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> methods;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) methods.push_back(line);
  }
  return methods;
}

// "postscript or laserjet", "a, b or c".
std::string alternatives(const std::vector<std::string>& methods) {
  std::string s;
  for (std::size_t i = 0; i < methods.size(); ++i) {
    if (i > 0) s += i + 1 == methods.size() ? " or " : ", ";
    s += methods[i];
  }
  return s;
}

// The usage, with the printgraph methods of the driver that would be run.
std::string play_usage(const std::string& driver_path) {
  const std::vector<std::string> methods = driver_methods(driver_path);
  const std::string choices =
      methods.empty() ? "the driver does not list its methods" : alternatives(methods);
  return "usage: vxhost play [options] FILE\n"
         "  play a deferred graphics file to the driver, one request a record\n"
         "  --printgraph METHOD  printgraph every frame (" + choices + "): before each\n"
         "                       \"eject\" record and after the last frame that drew anything\n"
         "  --out NAME           the printgraph's output file (default: the driver's naming)\n"
         "  --onefile            keep every printgraphed frame in one output file\n"
         "  --landscape, --portrait, --maximize, --dpi N, --paper NAME\n"
         "                       printgraph settings (default: the driver's)\n"
         "  --print              hand each finished file to the print command\n"
         "  --prolog FILE        the PostScript prolog (default: the installed one, else the\n"
         "                       one in the sources)\n"
         "  --terminal FILE      the terminal stream into FILE instead of this terminal\n"
         "  --device P,F,L,CODE  the device parameters: pause at a new frame (1 or 0), first\n"
         "                       and last text line, device code (-240 VT240, -125 VT125)\n"
         "  --driver PATH        the driver program (default: vxregis beside vxhost)\n"
         "  --env NAME=VALUE     add to the driver's environment\n"
         "  -v                   log each request and its reply on standard error\n";
}

// Longest wait for a reply while the user may be looking at a GO? prompt.
constexpr int user_wait_ms = 24 * 3600 * 1000;

std::string number_word(int v) { return std::to_string(v); }

// A word of the option string: quoted when it is empty or holds blanks or
// quotation marks, with whichever quotation mark it does not contain.
std::string option_word(const std::string& w) {
  const bool plain = !w.empty() && w.find_first_of(" \t\n\r\f\v'\"") == std::string::npos;
  if (plain) return w;
  if (w.find('\'') == std::string::npos) return "'" + w + "'";
  if (w.find('"') == std::string::npos) return "\"" + w + "\"";
  throw std::invalid_argument("a printgraph word cannot hold both kinds of quotation mark: " + w);
}

std::string format_pair_list(const std::vector<float>& pairs) {
  std::ostringstream s;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (i > 0) s << ' ';
    s << pairs[i] << '=' << pairs[i + 1];
  }
  return s.str();
}

// A text's trailing blanks are logged as blanks up to this many, and as
// their number beyond.
constexpr std::size_t logged_blanks_max = 80;

std::string describe(const DeferredRecord& r) {
  std::ostringstream s;
  s << record_keyword(r.kind);
  switch (r.kind) {
    case RecordKind::Lines:
    case RecordKind::Polygon:
    case RecordKind::Points:
    case RecordKind::Segments:
      s << ' ' << r.x.size();
      if (!r.x.empty()) s << " from (" << r.x[0] << ", " << r.y[0] << ')';
      break;
    case RecordKind::Text:
      s << " \"" << shown_bytes(r.text);
      if (r.blanks <= logged_blanks_max) {
        s << std::string(r.blanks, ' ') << '"';
      } else {
        s << "\" and " << r.blanks << " blanks";
      }
      s << " at (" << r.tx << ", " << r.ty << ") adj " << r.adj;
      break;
    case RecordKind::Diff:
    case RecordKind::Par:
      s << ' ' << r.pairs.size() / 2 << " (" << format_pair_list(r.pairs) << ')';
      break;
    case RecordKind::Eject:
      break;
  }
  return s.str();
}

// The reply byte, and the point that follows it when the request succeeded.
std::string describe(const Driver::Point& p) {
  std::ostringstream s;
  s << p.reply;
  if (p.reply != 'A' && p.reply != 'B') s << " (" << p.x << ", " << p.y << ')';
  return s.str();
}

bool draws(RecordKind kind) {
  return kind != RecordKind::Diff && kind != RecordKind::Par && kind != RecordKind::Eject;
}

class Player {
 public:
  Player(Driver& driver, const PlayOptions& options) : d_(driver), o_(options) {}

  // Plays first, when given, and then each record as the reader gives it.
  // A format error or a read error met on the way ends the playing with
  // the records before it sent (the frame they began is not printgraphed):
  // the exception is passed on.
  int play(DeferredReader& reader, DeferredRecord* first) {
    // "M" rather than "I": the same set-up, and the display list starts with
    // the page's parameters, which a printgraph of the first frame needs.
    const Block block = d_.init_with(o_.device);
    if (o_.log != nullptr) *o_.log << "init -> block, device " << block[29] << '\n';
    if (!o_.printgraph.empty()) postscript_settings();
    bool drawn = false;  // the current frame holds a drawing
    DeferredRecord r;
    const auto next = [&] {
      if (first == nullptr) return reader.next(r);
      r = std::move(*first);
      first = nullptr;
      return true;
    };
    try {
      while (next()) {
        if (r.kind == RecordKind::Eject && drawn) print_frame();
        send(r);
        drawn = r.kind == RecordKind::Eject ? false : drawn || draws(r.kind);
        if (o_.progress) show_progress(reader.consumed(), reader.size());
      }
    } catch (const std::runtime_error&) {
      end_progress();
      throw;
    }
    if (drawn) print_frame();
    end_progress();
    return refused_;
  }

 private:
  void send(const DeferredRecord& r) {
    char reply = 0;
    std::string shown;
    switch (r.kind) {
      case RecordKind::Lines: shown = point(reply, d_.lines(r.x, r.y)); break;
      case RecordKind::Polygon: shown = point(reply, d_.polygon(r.x, r.y)); break;
      case RecordKind::Points: shown = point(reply, d_.points(r.x, r.y)); break;
      case RecordKind::Segments: shown = point(reply, d_.segments(r.x, r.y, r.x2, r.y2)); break;
      case RecordKind::Text: shown = point(reply, d_.text(r.tx, r.ty, r.adj, r.text, r.blanks)); break;
      case RecordKind::Diff:
      case RecordKind::Par:
        reply = d_.set_params(r.pairs);
        shown = std::string(1, reply);
        break;
      case RecordKind::Eject:
        // The driver waits at its GO? prompt before it erases the frame.
        if (o_.answer_go) d_.type("\n");
        d_.send_byte('E');
        reply = d_.read_byte(o_.answer_go ? 10000 : user_wait_ms);
        shown = std::string(1, reply);
        break;
    }
    if (o_.log != nullptr) *o_.log << r.line << ": " << describe(r) << " -> " << shown << '\n';
    const char expected = r.kind == RecordKind::Lines      ? 'L'
                          : r.kind == RecordKind::Polygon  ? 'G'
                          : r.kind == RecordKind::Points   ? 'P'
                          : r.kind == RecordKind::Segments ? 'S'
                          : r.kind == RecordKind::Text     ? 'T'
                          : r.kind == RecordKind::Eject    ? 'E'
                                                           : 'D';
    if (reply != expected) {
      ++refused_;
      std::fprintf(stderr, "vxhost: %s:%d: the driver replied %s to the \"%s\" record\n", o_.source.c_str(),
                   r.line, reply == 'B' ? "B (interrupted)" : reply == 'A' ? "A (aborted)" : "unexpectedly",
                   record_keyword(r.kind));
    }
  }

  static std::string point(char& reply, const Driver::Point& p) {
    reply = p.reply;
    return describe(p);
  }

  void print_frame() {
    if (o_.printgraph.empty()) return;
    const char reply = d_.printgraph(o_.printgraph);
    if (o_.log != nullptr) *o_.log << "printgraph \"" << o_.printgraph << "\" -> " << reply << '\n';
    if (reply != 's') {
      ++refused_;
      std::fprintf(stderr, "vxhost: %s: the driver replied %c to the printgraph\n", o_.source.c_str(), reply);
    }
  }

  void postscript_settings() {
    std::string error;
    PostScriptSettings settings;
    settings.prolog_path = o_.prolog;
    settings.title = "vxhost play " + o_.source;
    const bool sent = send_postscript_settings(d_, settings, error);
    if (o_.log != nullptr) *o_.log << "PostScript settings -> " << (sent ? "z" : error) << '\n';
    if (!sent) {
      ++refused_;
      std::fprintf(stderr, "vxhost: %s\n", error.c_str());
    }
  }

  void show_progress(long long done, long long total) {
    if (total <= 0) return;
    const int percent = static_cast<int>(std::min(done, total) * 100 / total);
    if (percent == last_percent_) return;
    last_percent_ = percent;
    std::fprintf(stderr, "\rvxhost: %3d%% of %s played", percent, o_.source.c_str());
  }

  // The progress line, when one was shown, ends before anything else is
  // written.
  void end_progress() {
    if (last_percent_ >= 0) std::fputs("\n", stderr);
    last_percent_ = -1;
  }

  Driver& d_;
  const PlayOptions& o_;
  int refused_ = 0;
  int last_percent_ = -1;
};

// "FILE:LINE: what is wrong".
std::string format_failure(const std::string& shown_path, const DeferredFormatError& e) {
  return shown_path + ":" + std::to_string(e.line()) + ": " + e.message();
}

// Closes a descriptor at the end of its scope.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

// A file of this many bytes or more is long enough for a progress line.
constexpr long long long_file = 16 * 1024;

bool to_int(const std::string& s, int& v) {
  try {
    std::size_t used = 0;
    v = std::stoi(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

// Numbers separated by commas.
bool to_reals(const std::string& s, std::vector<float>& v) {
  v.clear();
  std::istringstream in(s);
  for (std::string item; std::getline(in, item, ',');) {
    try {
      std::size_t used = 0;
      v.push_back(std::stof(item, &used));
      if (used != item.size() || !std::isfinite(v.back())) return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  return !v.empty() && v.size() <= 4;
}

}  // namespace

std::string printgraph_options(const PrintgraphChoice& c) {
  const std::string words[13] = {
      number_word(c.landscape), number_word(c.onefile),          number_word(c.print ? 1 : 0),
      number_word(c.rasters),   number_word(c.maximize),  "0",
      "0",                      "0",                      option_word(c.method),
      option_word(""),          option_word(c.file),      option_word(""),
      option_word(c.paper)};
  std::string s;
  for (const auto& w : words) {
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

int play_records(Driver& driver, DeferredReader& reader, const PlayOptions& options, DeferredRecord* first) {
  return Player(driver, options).play(reader, first);
}

int cmd_play(const Args& args) {
  DriverOptions driver_options;
  driver_options.terminal = TerminalKind::Inherit;
  PrintgraphChoice choice;
  PlayOptions options;
  options.prolog = default_prolog_path();
  bool verbose = false;
  std::string path;
  if (help_asked(args)) return show_help(play_usage(driver_options.driver_path).c_str());
  // The usage names the methods of the driver chosen so far.
  auto usage = [&driver_options] { return usage_error(play_usage(driver_options.driver_path).c_str()); };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "-v") {
      verbose = true;
    } else if (a == "--printgraph" && has_value) {
      choice.method = args[++i];
    } else if (a == "--out" && has_value) {
      choice.file = args[++i];
    } else if (a == "--onefile") {
      choice.onefile = 1;
    } else if (a == "--landscape" || a == "--portrait") {
      choice.landscape = a == "--landscape" ? 1 : 0;
    } else if (a == "--maximize") {
      choice.maximize = 1;
    } else if (a == "--dpi" && has_value) {
      if (!to_int(args[++i], choice.rasters) || choice.rasters < 1) return usage();
    } else if (a == "--paper" && has_value) {
      choice.paper = args[++i];
    } else if (a == "--prolog" && has_value) {
      options.prolog = args[++i];
    } else if (a == "--print") {
      choice.print = true;
    } else if (a == "--terminal" && has_value) {
      driver_options.terminal = TerminalKind::File;
      driver_options.terminal_file = args[++i];
    } else if (a == "--device" && has_value) {
      if (!to_reals(args[++i], options.device)) return usage();
    } else if (a == "--driver" && has_value) {
      driver_options.driver_path = args[++i];
    } else if (a == "--env" && has_value) {
      driver_options.env_set.push_back(args[++i]);
    } else if (path.empty() && !a.empty() && a[0] != '-') {
      path = a;
    } else {
      return usage();
    }
  }
  if (path.empty()) return usage();
  if (choice.method.empty() && (!choice.file.empty() || choice.onefile == 1 || choice.print)) return usage();

  // The file is opened and its first record read before anything else, so
  // that a file refused there costs a piece of it and no driver.
  options.source = shown_bytes(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "vxhost: %s\n", cannot_read(options.source, std::strerror(errno)).c_str());
    return 1;
  }
  const FileCloser closer{fd};
  struct stat st {};
  const long long size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
  DeferredReader reader(fd, size);
  DeferredRecord first;
  bool have_first = false;
  try {
    have_first = reader.next(first);
  } catch (const DeferredFormatError& e) {
    std::fprintf(stderr, "vxhost: %s\n", format_failure(options.source, e).c_str());
    return 1;
  } catch (const DeferredReadError& e) {
    std::fprintf(stderr, "vxhost: %s\n", cannot_read(options.source, e.what()).c_str());
    return 1;
  }

  // The printgraph method is one the driver lists; a driver that cannot
  // say is left to judge the method itself.
  if (!choice.method.empty()) {
    const std::vector<std::string> methods = driver_methods(driver_options.driver_path);
    if (methods.empty()) {
      std::fprintf(stderr, "vxhost: the driver does not list its printgraph methods; asking it for \"%s\"\n",
                   choice.method.c_str());
    } else if (std::find(methods.begin(), methods.end(), choice.method) == methods.end()) {
      std::fprintf(stderr, "vxhost: the driver cannot printgraph \"%s\": it offers %s\n", choice.method.c_str(),
                   alternatives(methods).c_str());
      return 2;
    }
  }

  if (!choice.method.empty()) {
    try {
      options.printgraph = printgraph_options(choice);
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "vxhost: %s\n", e.what());
      return 2;
    }
  }

  if (verbose) options.log = &std::cerr;
  options.answer_go = driver_options.terminal != TerminalKind::Inherit;
  options.progress = !verbose && driver_options.terminal != TerminalKind::Inherit && ::isatty(2) == 1 &&
                     reader.size() >= long_file;
  // A damaged file stops the playing where the damage is: the requests
  // before it were served, and the driver is ended as at the end of a whole
  // file (its request pipe closed, so that it wraps up) before the error is
  // reported.
  std::string failure;
  int refused = 0;
  try {
    Driver driver(driver_options);
    try {
      refused = play_records(driver, reader, options, have_first ? &first : nullptr);
    } catch (const DeferredFormatError& e) {
      failure = format_failure(options.source, e);
    } catch (const DeferredReadError& e) {
      failure = cannot_read(options.source, e.what());
    }
    driver.close_requests();
    driver.wait_exit();
  } catch (const ProtocolError& e) {
    std::fprintf(stderr, "vxhost: %s: %s\n", options.source.c_str(), e.what());
    return 1;
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "vxhost: %s\n", failure.c_str());
    return 1;
  }
  return refused == 0 ? 0 : 1;
}

}  // namespace vxhost
