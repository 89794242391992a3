// Whole-process measurements of vxregis through the host client library:
// request round trips against a bare echo, terminal drawing against bare
// writes of the same bytes, display-list memory, redraw, printgraph to
// PostScript, PDF and LaserJet beside gnuplot on the same data, and the deferred
// graphics file.  Every figure is the median of several runs; the result is
// printed as rows of one Markdown table on standard output, progress on
// standard error.
//
//   vxbench [--runs R] [--quick] [--gnuplot PATH] [--scratch DIR] [--driver PATH] [--only CASE]
//           [--sink null|pipe] [--cpu N]
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/client/client.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLongWait = 600000;  // ms: a reply may take long for 10^7 points

struct Config {
  int runs = 7;
  bool quick = false;
  std::string gnuplot;  // empty: not available
  std::string scratch = "/tmp";
  std::string driver = VXREGIS_PATH;
  std::string only;  // one case by its word, empty for all
  std::string sink;  // "null" or "pipe": the terminal case on one sink only
  int cpu = -1;      // the CPU of the placed cases; -1: the last one allowed
};
Config cfg;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

void progress(const std::string& what) { std::fprintf(stderr, "vxbench: %s\n", what.c_str()); }

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

std::string pow10_label(long n) {
  int e = 0;
  long m = n;
  while (m >= 10 && m % 10 == 0) {
    m /= 10;
    ++e;
  }
  return m == 1 ? "10^" + std::to_string(e) : std::to_string(n);
}

// One table row: case, n, vxregis, reference, ratio, target, met.
void row(const std::string& name, const std::string& n, const std::string& ours,
         const std::string& ref, const std::string& ratio, const std::string& target,
         const std::string& met) {
  std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(), n.c_str(), ours.c_str(),
              ref.c_str(), ratio.c_str(), target.c_str(), met.c_str());
  std::fflush(stdout);
}

std::string verdict(bool ok) { return ok ? "yes" : "**no**"; }

// ---- placement ----

// A small write to a pipe costs what waking its reader costs, and that
// depends on whether the reader sleeps on the writer's CPU or on another
// one: left to the scheduler, it changes from run to run and between the two
// sides of a comparison.  The round trips and the terminal cases therefore
// run every process and thread of both sides on one CPU.  The calling thread
// is bound while this lives; the driver, the echo peer, the bare writer and
// the readers started meanwhile inherit the binding.
class OneCpu {
 public:
  OneCpu() {
    if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0) {
      progress("cannot read the CPU affinity: the case runs unplaced");
      return;
    }
    int cpu = cfg.cpu;
    for (int c = CPU_SETSIZE - 1; cpu < 0 && c >= 0; --c)
      if (CPU_ISSET(c, &saved_)) cpu = c;
    if (cpu < 0 || cpu >= CPU_SETSIZE) {
      progress("no CPU " + std::to_string(cpu) + ": the case runs unplaced");
      return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    bound_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
    if (!bound_) progress("cannot bind to CPU " + std::to_string(cpu) + ": the case runs unplaced");
  }
  ~OneCpu() {
    if (bound_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  cpu_set_t saved_{};
  bool bound_ = false;
};

// ---- the driver ----

enum class Sink { Null, Pipe };

// The driver with its terminal on /dev/null or on a pipe drained here.
class Session {
 public:
  Session(bool batch, Sink sink, const std::string& dir = {},
          std::vector<std::string> env = {}, const std::string& path = {}) {
    vxhost::DriverOptions o;
    o.driver_path = path.empty() ? cfg.driver : path;
    o.env_set = std::move(env);
    o.env_unset = {"BATCH", "VX_PRINTGRAPH_METHOD", "VX_PRINT_ORIENTATION", "VX_LASERJET_DPI",
                   "VX_PRINTGRAPH_ONEFILE", "VX_POSTSCRIPT_PRINT_COMMAND",
                   "VX_LASERJET_PRINT_COMMAND", "VX_LASERJET_NORESET"};
    if (batch) o.env_set.push_back("BATCH=1");
    o.working_dir = dir;
    o.collect_terminal = false;
    if (sink == Sink::Null) {
      o.terminal = vxhost::TerminalKind::File;
      o.terminal_file = "/dev/null";
    } else {
      o.terminal = vxhost::TerminalKind::Pipe;
    }
    d_ = std::make_unique<vxhost::Driver>(o);
    if (sink == Sink::Pipe) {
      const int fd = d_->terminal_output_fd();
      drain_ = std::thread([fd] {
        char buf[65536];
        for (;;) {
          const ssize_t r = ::read(fd, buf, sizeof buf);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) return;
        }
      });
    }
  }
  ~Session() {
    d_->close_requests();
    if (d_->wait_exit(30000) == -1) ::kill(d_->pid(), SIGKILL);
    d_->wait_exit(5000);
    if (drain_.joinable()) drain_.join();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  vxhost::Driver& d() { return *d_; }

  // Requests whose reply may take longer than the client's usual timeout.
  char lines(const std::vector<float>& x, const std::vector<float>& y) { return points('L', x, y); }
  char points(char cmd, const std::vector<float>& x, const std::vector<float>& y) {
    d_->send_byte(cmd);
    d_->send_int(static_cast<std::int32_t>(x.size()));
    d_->send_reals(x);
    d_->send_reals(y);
    const char r = d_->read_byte(kLongWait);
    if (r == cmd) {
      float v[2];
      d_->read_exact(v, 8, kLongWait);
    }
    return r;
  }
  char simple(char cmd) {
    d_->send_byte(cmd);
    return d_->read_byte(kLongWait);
  }
  char printgraph(const std::string& options) {
    d_->send_byte('s');
    d_->send_int(static_cast<std::int32_t>(options.size()));
    d_->send(options.data(), options.size());
    return d_->read_byte(kLongWait);
  }

  // Kilobytes of the driver's resident set now and at its peak.
  std::pair<long, long> memory_kb() const {
    std::ifstream in("/proc/" + std::to_string(d_->pid()) + "/status");
    std::string line;
    long rss = -1, hwm = -1;
    while (std::getline(in, line)) {
      if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
      if (line.rfind("VmHWM:", 0) == 0) hwm = std::atol(line.c_str() + 6);
    }
    return {rss, hwm};
  }

 private:
  std::unique_ptr<vxhost::Driver> d_;
  std::thread drain_;
};

using Block = vxhost::Block;
float b(const Block& blk, int i) { return blk[static_cast<std::size_t>(i - 1)]; }

// A polyline across the clip rectangle: a slow wave with jitter, so that
// consecutive points differ, in the host's coordinates of the block.
struct Polyline {
  std::vector<float> x, y;
};

Polyline make_polyline(const Block& blk, long n, unsigned seed = 1) {
  Polyline p;
  p.x.resize(static_cast<std::size_t>(n));
  p.y.resize(static_cast<std::size_t>(n));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
  const float x0 = b(blk, 32), x1 = b(blk, 33), y0 = b(blk, 34), y1 = b(blk, 35);
  for (long k = 0; k < n; ++k) {
    const float f = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
    const float g = 0.5f + 0.3f * std::sin(6.2831853f * 3.0f * f) + 0.02f * jitter(rng);
    const float dx = x0 + (x1 - x0) * (0.05f + 0.9f * f);
    const float dy = y0 + (y1 - y0) * g;
    p.x[static_cast<std::size_t>(k)] = (dx - b(blk, 36)) / b(blk, 37);
    p.y[static_cast<std::size_t>(k)] = (dy - b(blk, 38)) / b(blk, 39);
  }
  return p;
}

// The vector texts the terminal receives for the polyline, one per point
// after the first.
std::vector<std::string> vector_texts(const Block& blk, const Polyline& p) {
  std::vector<std::string> v;
  v.reserve(p.x.size());
  for (std::size_t k = 1; k < p.x.size(); ++k) {
    const int ix = static_cast<int>(p.x[k] * b(blk, 37) + b(blk, 36) + 0.5f);
    const int iy = static_cast<int>(p.y[k] * b(blk, 39) + b(blk, 38) + 0.5f);
    v.push_back("V[" + std::to_string(ix) + "," + std::to_string(iy) + "]");
  }
  return v;
}

// The floor: one bare write() per vector text to the same kind of sink,
// from a child process as the driver's writes are, timed by the child.
double bare_writes(const std::vector<std::string>& texts, Sink sink, int passes = 1) {
  int out[2] = {-1, -1}, result[2];
  if (::pipe(result) != 0) return NAN;
  if (sink == Sink::Pipe && ::pipe(out) != 0) return NAN;
  const pid_t pid = ::fork();
  if (pid < 0) return NAN;
  if (pid == 0) {
    const int fd = sink == Sink::Null ? ::open("/dev/null", O_WRONLY) : out[1];
    const auto t0 = Clock::now();
    for (int pass = 0; pass < passes; ++pass)
      for (const auto& t : texts) {
        if (::write(fd, t.data(), t.size()) < 0) break;
      }
    const double s = seconds_since(t0);
    if (::write(result[1], &s, sizeof s) != sizeof s) ::_exit(1);
    ::_exit(0);
  }
  ::close(result[1]);
  std::thread drain;
  if (sink == Sink::Pipe) {
    ::close(out[1]);
    const int r = out[0];
    drain = std::thread([r] {
      char buf[65536];
      while (::read(r, buf, sizeof buf) > 0) {
      }
    });
  }
  double s = NAN;
  if (::read(result[0], &s, sizeof s) != sizeof s) s = NAN;
  ::close(result[0]);
  ::waitpid(pid, nullptr, 0);
  if (drain.joinable()) drain.join();
  if (out[0] >= 0) ::close(out[0]);
  return s;
}

// Requests a run makes at n points, so that a run lasts long enough to
// measure on a busy machine.
int passes_for(long n) { return static_cast<int>(std::max(1L, 100000 / n)); }

std::vector<long> sizes() {
  if (cfg.quick) return {10000, 100000};
  return {10000, 100000, 1000000};
}

// ---- 1. round trip ----

void bench_round_trip() {
  const OneCpu placed;
  for (long n : cfg.quick ? std::vector<long>{10000} : std::vector<long>{10000, 100000}) {
    progress("round trip " + std::to_string(n));
    std::vector<double> ours, echo, ratios;
    Session drv(true, Sink::Null);
    drv.d().init();
    Session peer(true, Sink::Null, {}, {}, VXECHO_PATH);
    for (int i = 0; i < 1000; ++i) {
      drv.d().sync();
      peer.d().sync();
    }
    for (int r = 0; r < cfg.runs; ++r) {
      auto t0 = Clock::now();
      for (long i = 0; i < n; ++i) drv.d().sync();
      const double a = seconds_since(t0) / static_cast<double>(n);
      t0 = Clock::now();
      for (long i = 0; i < n; ++i) peer.d().sync();
      const double e = seconds_since(t0) / static_cast<double>(n);
      ours.push_back(a);
      echo.push_back(e);
      ratios.push_back(a / e);
    }
    const double q = median(ratios);
    row("1. round trip \"W\" (µs) vs bare echo", pow10_label(n), fmt("%.2f", median(ours) * 1e6),
        fmt("%.2f", median(echo) * 1e6), fmt("%.2f", q), "≤ 1.5", verdict(q <= 1.5));
  }
}

// ---- 2. terminal ----

void bench_terminal() {
  const OneCpu placed;
  for (Sink sink : {Sink::Null, Sink::Pipe}) {
    if (!cfg.sink.empty() && cfg.sink != (sink == Sink::Null ? "null" : "pipe")) continue;
    for (long n : sizes()) {
      const char* where = sink == Sink::Null ? "/dev/null" : "pipe";
      progress(std::string("terminal ") + where + " " + std::to_string(n));
      std::vector<double> ours, floor, ratios, undrawn, undrawn_ratios, between;
      // Short runs are cheap and the noisiest: twice as many of them.
      const int runs = n <= 100000 ? 2 * cfg.runs + 1 : cfg.runs;
      const int passes = passes_for(n);
      const double vectors = static_cast<double>(passes) * static_cast<double>(n - 1);
      // The same requests in background mode, where nothing is drawn: the
      // host sending the points and the driver reading and recording them,
      // which the bare writes do not do.  Measured beside the terminal case
      // on /dev/null only (the sink plays no part in it).
      auto undrawn_seconds = [&](unsigned seed) {
        Session s(true, Sink::Null);
        const Polyline p = make_polyline(s.d().init(), n, seed);
        const auto t0 = Clock::now();
        for (int k = 0; k < passes; ++k) s.lines(p.x, p.y);
        return seconds_since(t0) / vectors;
      };
      for (int r = 0; r < runs; ++r) {
        Session s(false, sink);
        const Block blk = s.d().init();
        const Polyline p = make_polyline(blk, n, static_cast<unsigned>(r + 1));
        const auto texts = vector_texts(blk, p);
        const auto t0 = Clock::now();
        for (int k = 0; k < passes; ++k) s.lines(p.x, p.y);
        const double a = seconds_since(t0) / vectors;
        const double f = bare_writes(texts, sink, passes) / vectors;
        ours.push_back(a);
        floor.push_back(f);
        ratios.push_back(a / f);
        if (sink == Sink::Null) {
          const double u = undrawn_seconds(static_cast<unsigned>(r + 1));
          undrawn.push_back(u);
          undrawn_ratios.push_back(u / f);
          between.push_back((a - u) / f);
        }
      }
      const double q = median(ratios);
      // The target is set for 10^5 and 10^6 points; at 10^4 the floor writes
      // its texts ten times over from the cache.
      const bool targeted = n >= 100000;
      row(std::string("2. polyline on terminal to ") + where + " (ns/vector) vs bare write()",
          pow10_label(n), fmt("%.0f", median(ours) * 1e9), fmt("%.0f", median(floor) * 1e9),
          fmt("%.2f", q), targeted ? "≤ 1.15" : "—", targeted ? verdict(q <= 1.15) : "—");
      if (sink == Sink::Null) {
        row("2. the same request with nothing drawn (BATCH=1): sending, reading, recording (ns/point) vs bare write()",
            pow10_label(n), fmt("%.1f", median(undrawn) * 1e9), fmt("%.0f", median(floor) * 1e9),
            fmt("%.2f", median(undrawn_ratios)), "—", "—");
        row("2. polyline on terminal to /dev/null less the request with nothing drawn (ns/vector) vs bare write()",
            pow10_label(n), fmt("%.0f", (median(ours) - median(undrawn)) * 1e9),
            fmt("%.0f", median(floor) * 1e9), fmt("%.2f", median(between)), "—", "—");
      }
    }
  }
}

// ---- 3. display list ----

void bench_display_list() {
  const long n = cfg.quick ? 1000000 : 10000000;
  for (long chunk : {n / 100, n}) {
    progress("display list " + std::to_string(n) + " in requests of " + std::to_string(chunk));
    std::vector<double> held, peak;
    for (int r = 0; r < std::min(cfg.runs, 3); ++r) {
      Session s(true, Sink::Null);
      const Block blk = s.d().init_with(std::vector<float>{0.0f});
      const Polyline p = make_polyline(blk, chunk);
      s.d().sync();
      const long before = s.memory_kb().first;
      for (long done = 0; done < n; done += chunk) s.lines(p.x, p.y);
      s.d().sync();
      const auto [rss, hwm] = s.memory_kb();
      held.push_back(static_cast<double>(rss - before) * 1024.0 / static_cast<double>(n));
      peak.push_back(static_cast<double>(hwm - before) * 1024.0 / static_cast<double>(n));
    }
    const double h = median(held);
    const std::string how = chunk == n ? "one request" : std::to_string(n / chunk) + " requests";
    row("3. display list: bytes a point held (VmRSS), " + how, pow10_label(n), fmt("%.2f", h), "—",
        "—", "≤ 8.5", verdict(h <= 8.5));
    const double pk = median(peak);
    row("3. display list: bytes a point at peak (VmHWM), " + how, pow10_label(n), fmt("%.2f", pk),
        "—", "—", "≤ 8.5", verdict(pk <= 8.5));
  }
}

// ---- 4. redraw ----

void bench_redraw() {
  for (long n : sizes()) {
    progress("redraw " + std::to_string(n));
    std::vector<double> ours, floor, ratios;
    for (int r = 0; r < cfg.runs; ++r) {
      Session s(false, Sink::Null);
      const Block blk = s.d().init_with(std::vector<float>{0.0f});
      const Polyline p = make_polyline(blk, n, static_cast<unsigned>(r + 1));
      s.lines(p.x, p.y);
      const int passes = passes_for(n);
      const double vectors = static_cast<double>(passes) * static_cast<double>(n - 1);
      const auto t0 = Clock::now();
      for (int k = 0; k < passes; ++k) s.simple('d');
      const double a = seconds_since(t0) / vectors;
      const double f = bare_writes(vector_texts(blk, p), Sink::Null, passes) / vectors;
      ours.push_back(a);
      floor.push_back(f);
      ratios.push_back(a / f);
    }
    row("4. redraw \"d\" to /dev/null (ns/point) vs bare write()", pow10_label(n),
        fmt("%.0f", median(ours) * 1e9), fmt("%.0f", median(floor) * 1e9),
        fmt("%.2f", median(ratios)), "—", "—");
  }
}

// ---- gnuplot on the same data ----

std::vector<std::string> scratch_dirs;  // removed when the harness ends

std::string scratch_dir(const std::string& name) {
  std::string dir = cfg.scratch + "/vxbench." + std::to_string(::getpid()) + "." + name;
  ::mkdir(dir.c_str(), 0755);
  scratch_dirs.push_back(dir);
  return dir;
}

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void write_binary(const std::string& path, const Polyline& p) {
  std::vector<float> xy;
  xy.reserve(2 * p.x.size());
  for (std::size_t k = 0; k < p.x.size(); ++k) {
    xy.push_back(p.x[k]);
    xy.push_back(p.y[k]);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(xy.data(), sizeof(float), xy.size(), f);
  std::fclose(f);
}

// Seconds of one gnuplot run of script, start-up included.
double run_gnuplot(const std::string& script) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(cfg.gnuplot.c_str()), const_cast<char*>(script.c_str()),
                  nullptr};
  pid_t pid = -1;
  const auto t0 = Clock::now();
  if (posix_spawn(&pid, cfg.gnuplot.c_str(), &fa, nullptr, argv, environ) != 0) {
    posix_spawn_file_actions_destroy(&fa);
    return NAN;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double s = seconds_since(t0);
  posix_spawn_file_actions_destroy(&fa);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : NAN;
}

// At 10^4 points the cost a point is a few milliseconds above a fixed cost
// of tens (gnuplot's start-up): three times the runs there.
int print_runs(long n) { return n <= 10000 ? 3 * cfg.runs : cfg.runs; }

struct GnuplotFigure {
  double seconds_a_point = NAN, base_seconds = NAN;
  // The terminal alone: its run less the `unknown`-terminal run on the same
  // data (which reads and plots but draws nothing), at n points less the
  // same difference at two, over n.
  double terminal_a_point = NAN;
  long bytes = -1, base_bytes = -1;
};

// gnuplot's cost a point: its run on n points less its run on two; and the
// same with the `unknown` terminal, run in turn with it.
GnuplotFigure gnuplot_figure(const std::string& dir, const std::string& terminal,
                             const Polyline& p, const Polyline& two) {
  GnuplotFigure g;
  if (cfg.gnuplot.empty()) return g;
  const std::string data = dir + "/gp.bin", data2 = dir + "/gp2.bin";
  write_binary(data, p);
  write_binary(data2, two);
  auto script = [&](const std::string& term, const std::string& in, const std::string& out) {
    const std::string path = out + ".gp";
    std::ofstream s(path);
    s << "set terminal " << term << "\nset output '" << out << "'\n"
      << "unset key\nunset tics\nunset border\n"
      << "plot '" << in << "' binary format='%float%float' using 1:2 with lines\n";
    return path;
  };
  const std::string out = dir + "/gp.out", out2 = dir + "/gp2.out";
  const std::string sn = script(terminal, data, out), s2 = script(terminal, data2, out2);
  const std::string un = script("unknown", data, dir + "/gpu.out");
  const std::string u2 = script("unknown", data2, dir + "/gpu2.out");
  std::vector<double> tn, t2, tun, tu2;
  for (int r = 0; r < print_runs(static_cast<long>(p.x.size())); ++r) {
    tn.push_back(run_gnuplot(sn));
    t2.push_back(run_gnuplot(s2));
    tun.push_back(run_gnuplot(un));
    tu2.push_back(run_gnuplot(u2));
  }
  const double n = static_cast<double>(p.x.size());
  g.seconds_a_point = (median(tn) - median(t2)) / n;
  g.terminal_a_point = ((median(tn) - median(tun)) - (median(t2) - median(tu2))) / n;
  g.base_seconds = median(t2);
  g.bytes = file_size(out);
  g.base_bytes = file_size(out2);
  return g;
}

// ---- 5 and 6. printgraph ----

const char* kNoGnuplot = "gnuplot not installed";

struct PrintFigure {
  double seconds_a_point = NAN, base_seconds = NAN;
  double request_a_point = NAN;  // the "s" request alone
  long bytes = -1, base_bytes = -1;
};

// The driver records the polyline (nothing drawn) and printgraphs it; the
// time covers both requests, as gnuplot's covers reading and plotting, and
// the cost a point is that of n points less that of two, as for gnuplot.
// The "s" request alone is timed too, the same way.
PrintFigure driver_print(const std::string& dir, const std::vector<std::string>& env,
                         const std::string& options, const std::string& file, long n,
                         const std::function<void(Session&)>& setup = {}) {
  PrintFigure f;
  std::vector<double> t, t2, s_n, s_2;
  const std::string path = dir + "/" + file;
  for (int r = 0; r < print_runs(n); ++r) {
    for (long count : {n, 2L}) {
      std::remove(path.c_str());
      Session s(true, Sink::Null, dir, env);
      const Block blk = s.d().init_with(std::vector<float>{0.0f});
      if (setup) setup(s);
      const Polyline p = make_polyline(blk, count);
      const auto t0 = Clock::now();
      s.lines(p.x, p.y);
      const auto t1 = Clock::now();
      s.printgraph(options);
      s.d().sync();
      const double sec = seconds_since(t0);
      const double request = seconds_since(t1);
      if (count == n) {
        t.push_back(sec);
        s_n.push_back(request);
        f.bytes = file_size(path);
      } else {
        t2.push_back(sec);
        s_2.push_back(request);
        f.base_bytes = file_size(path);
      }
    }
  }
  std::remove(path.c_str());
  f.seconds_a_point = (median(t) - median(t2)) / static_cast<double>(n);
  f.request_a_point = (median(s_n) - median(s_2)) / static_cast<double>(n);
  f.base_seconds = median(t2);
  return f;
}

// The "s" request alone against gnuplot's terminal alone; the target holds
// at 10^6 points, where both differences stand well above the noise.
void request_row(const std::string& name, long n, const PrintFigure& ours, const GnuplotFigure& gp) {
  const bool have = !std::isnan(gp.terminal_a_point);
  const double q = ours.request_a_point / gp.terminal_a_point;
  const bool aimed = n == 1000000;
  row(name, pow10_label(n), fmt("%.1f", ours.request_a_point * 1e9),
      have ? fmt("%.1f", gp.terminal_a_point * 1e9) : kNoGnuplot, have ? fmt("%.2f", q) : "—",
      aimed ? "≤ 1" : "—", aimed && have ? verdict(q <= 1.0) : "—");
}

Polyline user_polyline(long n) {
  // gnuplot gets the same host coordinates the driver gets.
  Session s(true, Sink::Null);
  const Block blk = s.d().init_with(std::vector<float>{0.0f});
  return make_polyline(blk, n);
}

// The fixed cost both sides leave out of the cost a point: a 2-point plot.
std::string base_note(const PrintFigure& ours, const GnuplotFigure& gp) {
  std::string s = " (2-point plot: " + fmt("%.1f", ours.base_seconds * 1e3) + " ms";
  if (!std::isnan(gp.base_seconds)) s += ", gnuplot " + fmt("%.1f", gp.base_seconds * 1e3) + " ms";
  return s + ")";
}

// What a host sends before a PostScript printgraph: the imageable region of
// a letter page and its prolog.
void postscript_setup(Session& s) {
  const float region[4] = {18.0f, 18.0f, 594.0f, 774.0f};
  s.d().ps_param('r', std::string(reinterpret_cast<const char*>(region), sizeof region));
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/data/prolog.ps");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  s.d().ps_list('p', lines);
}

void bench_postscript() {
  const std::string dir = scratch_dir("ps");
  for (long n : sizes()) {
    progress("printgraph postscript " + std::to_string(n));
    const PrintFigure ours = driver_print(
        dir, {"VX_PRINT_ORIENTATION=landscape"},
        "0 0 0 -1 0 0 0 0 postscript '' " + dir + "/vx.ps '' ''", "vx.ps", n, postscript_setup);
    const GnuplotFigure gp =
        gnuplot_figure(dir, "postscript landscape", user_polyline(n), user_polyline(2));
    const bool have = !std::isnan(gp.seconds_a_point);
    const double tq = ours.seconds_a_point / gp.seconds_a_point;
    row("5. printgraph PostScript: \"L\" and \"s\" (ns/point) vs gnuplot postscript, reading included" +
            base_note(ours, gp),
        pow10_label(n),
        fmt("%.0f", ours.seconds_a_point * 1e9),
        have ? fmt("%.0f", gp.seconds_a_point * 1e9) : kNoGnuplot, have ? fmt("%.2f", tq) : "—",
        "< 1", have ? verdict(tq < 1.0) : "—");
    request_row("5. printgraph PostScript: \"s\" alone (ns/point) vs gnuplot postscript less its unknown terminal",
                n, ours, gp);
    const double ob = static_cast<double>(ours.bytes - ours.base_bytes) / static_cast<double>(n);
    const double gb = static_cast<double>(gp.bytes - gp.base_bytes) / static_cast<double>(n);
    const bool gsize = have && gp.bytes > 0;
    row("5. printgraph PostScript: bytes a point (file " + fmt("%.0f", ours.bytes / 1024.0) +
            " KB" + (gsize ? ", gnuplot " + fmt("%.0f", gp.bytes / 1024.0) + " KB" : "") + ")",
        pow10_label(n), fmt("%.2f", ob), gsize ? fmt("%.2f", gb) : kNoGnuplot,
        gsize ? fmt("%.2f", ob / gb) : "—", "≤ 1", gsize ? verdict(ob <= gb) : "—");
  }
}

// The PDF printgraph of the same page: its "s" request alone against the
// PostScript one measured in the same run and against gnuplot's pdfcairo
// terminal alone, and its file against the PostScript file.
void bench_pdf() {
  const std::string dir = scratch_dir("pdf");
  for (long n : sizes()) {
    progress("printgraph pdf " + std::to_string(n));
    const std::vector<std::string> env = {"VX_PRINT_ORIENTATION=landscape"};
    const PrintFigure ours = driver_print(dir, env, "0 0 0 -1 0 0 0 0 pdf '' " + dir + "/vx.pdf '' ''",
                                          "vx.pdf", n, postscript_setup);
    const PrintFigure ps = driver_print(dir, env, "0 0 0 -1 0 0 0 0 postscript '' " + dir + "/vx.ps '' ''",
                                        "vx.ps", n, postscript_setup);
    const GnuplotFigure gp = gnuplot_figure(dir, "pdfcairo", user_polyline(n), user_polyline(2));
    const bool aimed = n == 1000000;
    const double tq = ours.request_a_point / ps.request_a_point;
    row("5p. printgraph PDF: \"s\" alone (ns/point) vs PostScript \"s\" alone", pow10_label(n),
        fmt("%.1f", ours.request_a_point * 1e9), fmt("%.1f", ps.request_a_point * 1e9), fmt("%.2f", tq),
        aimed ? "≤ 1.2" : "—", aimed ? verdict(tq <= 1.2) : "—");
    request_row("5p. printgraph PDF: \"s\" alone (ns/point) vs gnuplot pdfcairo less its unknown terminal",
                n, ours, gp);
    const double bq = static_cast<double>(ours.bytes) / static_cast<double>(ps.bytes);
    row("5p. printgraph PDF: file KB vs the PostScript file of the same page" +
            (gp.bytes > 0 ? " (gnuplot pdfcairo " + fmt("%.0f", gp.bytes / 1024.0) + " KB)" : std::string()),
        pow10_label(n), fmt("%.0f", ours.bytes / 1024.0), fmt("%.0f", ps.bytes / 1024.0), fmt("%.2f", bq),
        aimed ? "≤ 0.5" : "—", aimed ? verdict(bq <= 0.5) : "—");
  }
}

// The SVG page of the same polyline: the "s" request alone against
// PostScript's, measured in the same run, and against gnuplot's svg
// terminal alone; and the two files' sizes.
void bench_svg() {
  const std::string dir = scratch_dir("svg");
  for (long n : sizes()) {
    progress("printgraph svg " + std::to_string(n));
    const PrintFigure ps = driver_print(dir, {}, "0 0 0 -1 0 0 0 0 postscript '' " + dir + "/vx.ps '' ''",
                                        "vx.ps", n, postscript_setup);
    const PrintFigure svg = driver_print(dir, {}, "0 0 0 -1 0 0 0 0 svg '' " + dir + "/vx.svg '' ''", "vx.svg",
                                         n, postscript_setup);
    const GnuplotFigure gp = gnuplot_figure(dir, "svg", user_polyline(n), user_polyline(2));
    const bool aimed = n == 1000000;
    const double q = svg.request_a_point / ps.request_a_point;
    row("5s. printgraph SVG: \"s\" alone (ns/point) vs printgraph PostScript \"s\" alone", pow10_label(n),
        fmt("%.1f", svg.request_a_point * 1e9), fmt("%.1f", ps.request_a_point * 1e9), fmt("%.2f", q),
        aimed ? "≤ 2" : "—", aimed ? verdict(q <= 2.0) : "—");
    request_row("5s. printgraph SVG: \"s\" alone (ns/point) vs gnuplot svg less its unknown terminal", n, svg,
                gp);
    const bool gsize = !std::isnan(gp.seconds_a_point) && gp.bytes > 0;
    row("5s. printgraph SVG: file size (KB) vs the PostScript document of the same page" +
            (gsize ? " (gnuplot svg " + fmt("%.0f", gp.bytes / 1024.0) + " KB)" : std::string()),
        pow10_label(n), fmt("%.0f", svg.bytes / 1024.0), fmt("%.0f", ps.bytes / 1024.0),
        fmt("%.2f", static_cast<double>(svg.bytes) / static_cast<double>(ps.bytes)), "—", "—");
  }
}

// A comb of 4 * teeth vertices across the clip rectangle: teeth standing on
// a spine, so that every scanline of the page crosses all of them.  Drawn
// left to right, or right to left when reversed.
Polyline make_comb(const Block& blk, long teeth, bool reversed) {
  Polyline p;
  const float x0 = b(blk, 32), x1 = b(blk, 33), y0 = b(blk, 34), y1 = b(blk, 35);
  // In fractions of the clip rectangle: u along the spine, v up the teeth.
  auto put = [&](double u, double v) {
    const float dx = static_cast<float>(x0 + (x1 - x0) * (0.05 + 0.9 * u));
    const float dy = static_cast<float>(y0 + (y1 - y0) * (0.05 + 0.9 * v));
    p.x.push_back((dx - b(blk, 36)) / b(blk, 37));
    p.y.push_back((dy - b(blk, 38)) / b(blk, 39));
  };
  const double pitch = 1.0 / static_cast<double>(teeth);
  for (long k = 0; k < teeth; ++k) {
    const double left = static_cast<double>(k) * pitch, right = left + 0.5 * pitch;
    put(left, k == 0 ? 0.0 : 0.1);
    put(left, 1.0);
    put(right, 1.0);
    put(right, k == teeth - 1 ? 0.0 : 0.1);
  }
  if (reversed) {
    std::reverse(p.x.begin(), p.x.end());
    std::reverse(p.y.begin(), p.y.end());
  }
  return p;
}

// Seconds of the "s" request alone for a page recorded by record.
double request_seconds(const std::string& dir, const std::vector<std::string>& env,
                       const std::string& options, const std::function<void(Session&, const Block&)>& record) {
  std::remove((dir + "/vx.lj").c_str());
  Session s(true, Sink::Null, dir, env);
  const Block blk = s.d().init_with(std::vector<float>{0.0f});
  record(s, blk);
  s.d().sync();
  const auto t0 = Clock::now();
  s.printgraph(options);
  s.d().sync();
  return seconds_since(t0);
}

void bench_comb(const std::string& dir, const std::vector<std::string>& env, const std::string& options) {
  const long vertices = 40000;
  progress("printgraph laserjet comb of " + std::to_string(vertices) + " vertices");
  std::vector<double> forward, backward, line, r_line, r_dir;
  for (int r = 0; r < cfg.runs; ++r) {
    const double a = request_seconds(dir, env, options, [&](Session& s, const Block& blk) {
      const Polyline c = make_comb(blk, vertices / 4, false);
      s.points('G', c.x, c.y);
    });
    const double g = request_seconds(dir, env, options, [&](Session& s, const Block& blk) {
      const Polyline c = make_comb(blk, vertices / 4, true);
      s.points('G', c.x, c.y);
    });
    const double l = request_seconds(dir, env, options, [&](Session& s, const Block& blk) {
      const Polyline p = make_polyline(blk, vertices, static_cast<unsigned>(r + 1));
      s.lines(p.x, p.y);
    });
    forward.push_back(a);
    backward.push_back(g);
    line.push_back(l);
    r_line.push_back(a / l);
    r_dir.push_back(std::max(a / g, g / a));
  }
  const double q = median(r_line), d = median(r_dir);
  row("6. LaserJet 300 dpi comb fill (\"s\", ms) vs \"s\" of a polyline of as many points", "4·10^4",
      fmt("%.1f", median(forward) * 1e3), fmt("%.1f", median(line) * 1e3), fmt("%.1f", q), "≤ 40",
      verdict(q <= 40.0));
  row("6. LaserJet 300 dpi comb fill drawn right to left (\"s\", ms) vs left to right (slower over faster)",
      "4·10^4", fmt("%.1f", median(backward) * 1e3), fmt("%.1f", median(forward) * 1e3), fmt("%.2f", d),
      "≤ 1.5", verdict(d <= 1.5));
}

void bench_laserjet() {
  const std::string dir = scratch_dir("lj");
  const std::vector<std::string> env = {"VX_PRINT_ORIENTATION=landscape"};
  const std::string options = "0 -1 0 300 -1 0 0 0 laserjet '' vx.lj '' letter";
  for (long n : sizes()) {
    progress("printgraph laserjet " + std::to_string(n));
    const PrintFigure ours = driver_print(dir, env, options, "vx.lj", n);
    const GnuplotFigure gp = gnuplot_figure(dir, "hpljii 300", user_polyline(n), user_polyline(2));
    const bool have = !std::isnan(gp.seconds_a_point);
    const double tq = ours.seconds_a_point / gp.seconds_a_point;
    row("6. printgraph LaserJet 300 dpi: \"L\" and \"s\" (ns/point) vs gnuplot hpljii 300, reading included" +
            base_note(ours, gp),
        pow10_label(n),
        fmt("%.0f", ours.seconds_a_point * 1e9),
        have ? fmt("%.0f", gp.seconds_a_point * 1e9) : kNoGnuplot, have ? fmt("%.2f", tq) : "—",
        "< 1", have ? verdict(tq < 1.0) : "—");
    request_row("6. printgraph LaserJet 300 dpi: \"s\" alone (ns/point) vs gnuplot hpljii 300 less its unknown terminal",
                n, ours, gp);
    const bool gsize = have && gp.bytes > 0;
    const double sq = static_cast<double>(ours.bytes) / static_cast<double>(gp.bytes);
    const bool sparse = n == 10000;
    row(std::string("6. printgraph LaserJet: file KB") + (sparse ? " (sparse plot)" : ""),
        pow10_label(n), fmt("%.0f", ours.bytes / 1024.0),
        gsize ? fmt("%.0f", gp.bytes / 1024.0) : kNoGnuplot, gsize ? fmt("%.2f", sq) : "—",
        sparse ? "< 1" : "—", sparse && gsize ? verdict(sq < 1.0) : "—");
  }

  // Filled polygons: small quadrilaterals scattered over the plot.
  const long np = 10000;
  progress("printgraph laserjet " + std::to_string(np) + " polygons");
  std::vector<double> t;
  long bytes = -1;
  for (int r = 0; r < cfg.runs; ++r) {
    std::remove((dir + "/vx.lj").c_str());
    Session s(true, Sink::Null, dir, env);
    const Block blk = s.d().init_with(std::vector<float>{0.0f});
    const Polyline centres = make_polyline(blk, np, 7);
    const float hx = 8.0f / b(blk, 37), hy = 8.0f / b(blk, 39);
    for (long k = 0; k < np; ++k) {
      const float cx = centres.x[static_cast<std::size_t>(k)];
      const float cy = centres.y[static_cast<std::size_t>(k)];
      const std::vector<float> x{cx - hx, cx + hx, cx + hx, cx - hx};
      const std::vector<float> y{cy - hy, cy - hy, cy + hy, cy + hy};
      s.points('G', x, y);
    }
    const auto t0 = Clock::now();
    s.printgraph(options);
    s.d().sync();
    t.push_back(seconds_since(t0) / static_cast<double>(np));
    bytes = file_size(dir + "/vx.lj");
  }
  row("6. printgraph LaserJet: filled polygons (µs/polygon; file " +
          fmt("%.0f", static_cast<double>(bytes) / 1024.0) + " KB)",
      pow10_label(np), fmt("%.2f", median(t) * 1e6), "—", "—", "—", "—");
  bench_comb(dir, env, options);
}

// ---- 7. deferred file ----

// Seconds a line of the floor: the same lines, one write() each (newline
// included), to a new file in the same directory, timed in a child as the
// driver's writes are.
double bare_line_writes(const std::vector<std::string>& lines, const std::string& path) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const auto& l : lines) texts.push_back(l + "\n");
  int result[2];
  if (::pipe(result) != 0) return NAN;
  const pid_t pid = ::fork();
  if (pid < 0) return NAN;
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto t0 = Clock::now();
    for (const auto& t : texts) {
      if (::write(fd, t.data(), t.size()) < 0) break;
    }
    const double sec = seconds_since(t0);
    ::close(fd);
    if (::write(result[1], &sec, sizeof sec) != sizeof sec) ::_exit(1);
    ::_exit(0);
  }
  ::close(result[1]);
  double sec = NAN;
  if (::read(result[0], &sec, sizeof sec) != sizeof sec) sec = NAN;
  ::close(result[0]);
  ::waitpid(pid, nullptr, 0);
  std::remove(path.c_str());
  return sec / static_cast<double>(texts.size());
}

void bench_deferred() {
  const std::string dir = scratch_dir("defer");
  for (long n : sizes()) {
    progress("deferred file " + std::to_string(n));
    std::vector<double> rate, ratios, per_record, per_write;
    long records = 0;
    for (int r = 0; r < cfg.runs; ++r) {
      const std::string path = dir + "/vx.dg";
      std::remove(path.c_str());
      double sec = NAN;
      {
        Session s(true, Sink::Null, dir);
        const Block blk = s.d().init_with(std::vector<float>{0.0f});
        const Polyline p = make_polyline(blk, n, static_cast<unsigned>(r + 1));
        s.d().defer(2, path);
        const auto t0 = Clock::now();
        s.lines(p.x, p.y);
        sec = seconds_since(t0);
      }
      std::vector<std::string> lines;
      std::ifstream in(path);
      std::string line;
      bool in_lines = false;
      while (std::getline(in, line)) {
        if (line.rfind("lines ", 0) == 0) in_lines = true;
        if (in_lines) lines.push_back(line);
      }
      records = static_cast<long>(lines.size());
      const double each = sec / static_cast<double>(n + 1);
      const double floor = bare_line_writes(lines, dir + "/bare.dg");
      rate.push_back(1.0 / each);
      per_record.push_back(each);
      per_write.push_back(floor);
      ratios.push_back(each / floor);
    }
    row("7. deferred file: records a second (\"lines\" " + std::to_string(records) + " records)",
        pow10_label(n), fmt("%.3g", median(rate)), "—", "—", "—", "—");
    const double q = median(ratios);
    row("7. deferred file: cost of a record (ns) vs one bare write() of it to a file", pow10_label(n),
        fmt("%.0f", median(per_record) * 1e9), fmt("%.0f", median(per_write) * 1e9), fmt("%.2f", q),
        "≤ 0.5", verdict(q <= 0.5));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      cfg.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--quick") {
      cfg.quick = true;
    } else if (a == "--gnuplot" && i + 1 < argc) {
      cfg.gnuplot = argv[++i];
    } else if (a == "--scratch" && i + 1 < argc) {
      cfg.scratch = argv[++i];
    } else if (a == "--driver" && i + 1 < argc) {
      // Absolute: some cases start the driver in a scratch directory.
      char* full = ::realpath(argv[++i], nullptr);
      cfg.driver = full != nullptr ? full : argv[i];
      std::free(full);
    } else if (a == "--only" && i + 1 < argc) {
      cfg.only = argv[++i];
    } else if (a == "--sink" && i + 1 < argc) {
      cfg.sink = argv[++i];
    } else if (a == "--cpu" && i + 1 < argc) {
      cfg.cpu = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: vxbench [--runs R] [--quick] [--gnuplot PATH] [--scratch DIR] [--driver PATH]\n"
                   "               [--only roundtrip|terminal|dlist|redraw|postscript|pdf|svg|laserjet|deferred] [--sink null|pipe]\n"
                   "               [--cpu N]\n");
      return 2;
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  int status = 0;
  try {
    const std::pair<const char*, void (*)()> cases[] = {
        {"roundtrip", bench_round_trip}, {"terminal", bench_terminal},
        {"dlist", bench_display_list},   {"redraw", bench_redraw},
        {"postscript", bench_postscript}, {"pdf", bench_pdf}, {"svg", bench_svg}, {"laserjet", bench_laserjet},
        {"deferred", bench_deferred}};
    for (const auto& [word, run] : cases)
      if (cfg.only.empty() || cfg.only == word) run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxbench: %s\n", e.what());
    status = 1;
  }
  for (const auto& dir : scratch_dirs) std::filesystem::remove_all(dir);
  return status;
}
