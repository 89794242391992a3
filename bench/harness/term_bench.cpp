// vxhost term drawing live: a session played through a pseudo-terminal, the
// benchmark being the user's sixel terminal.  For the demo page and for a
// polyline of 10^5 points it reports the frames written a second and the
// bytes a frame, medians of several runs, as rows of the Markdown table of
// bench/run on standard output.
//
//   term_bench [--runs R] [--scratch DIR]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/formats/sixel.h"
#include "support/pty_user.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Session {
  double seconds = 0;  // from the first frame to the last
  double frames = 0;
  double bytes_a_frame = 0;
  double last_frame_bytes = 0;
};

Session measure(const std::vector<std::string>& command, const std::string& dir) {
  vxtest::PtyUserOptions o;
  o.dir = dir;
  o.argv = {VXHOST_PATH, "term", "--sixel", "--"};
  o.argv.insert(o.argv.end(), command.begin(), command.end());
  vxtest::PtyUser user(o);
  const int status = user.wait_exit(600000);
  Session s;
  if (status != 0) {
    std::fprintf(stderr, "term_bench: the session ended with status %d\n", status);
    std::exit(1);
  }
  std::size_t bytes = 0;
  const auto frames = vxhost::sixel_strings(user.output());
  for (const auto f : frames) bytes += f.size();
  s.frames = static_cast<double>(frames.size());
  if (frames.size() >= 2)
    s.seconds = user.arrival(static_cast<std::size_t>(frames.back().data() - user.output().data())) -
                user.arrival(static_cast<std::size_t>(frames.front().data() - user.output().data()));
  s.bytes_a_frame = frames.empty() ? 0 : static_cast<double>(bytes) / s.frames;
  s.last_frame_bytes = frames.empty() ? 0 : static_cast<double>(frames.back().size());
  return s;
}

void report(const char* what, int runs, const std::vector<std::string>& command, const std::string& dir) {
  std::vector<double> rate, size, last, frames, seconds;
  for (int r = 0; r < runs; ++r) {
    const Session s = measure(command, dir);
    // Frames after the first over the time they took.
    if (s.seconds > 0) rate.push_back((s.frames - 1) / s.seconds);
    size.push_back(s.bytes_a_frame);
    last.push_back(s.last_frame_bytes);
    frames.push_back(s.frames);
    seconds.push_back(s.seconds);
  }
  const double fps = rate.empty() ? 0 : median(rate);
  std::printf("| 8. vxhost term: frames a second, %s (%.0f frames in %.2f s) | %s | %.1f | — | — | ≤ 25 | %s |\n", what,
              median(frames), median(seconds), what[0] == 'd' ? "1 page" : "10^5", fps, fps <= 25.5 ? "yes" : "**no**");
  std::printf("| 8. vxhost term: KB a frame, %s (the last, whole picture: %.1f KB) | %s | %.1f | — | — | — | — |\n", what,
              median(last) / 1024, what[0] == 'd' ? "1 page" : "10^5", median(size) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string scratch = "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--scratch" && i + 1 < argc) {
      scratch = argv[++i];
    } else {
      std::fprintf(stderr, "usage: term_bench [--runs R] [--scratch DIR]\n");
      return 2;
    }
  }
  const std::string dir = scratch + "/term";
  std::filesystem::create_directories(dir);

  // The demo page, played from the deferred file the demo writes.
  const std::string demo = std::string(VXHOST_PATH) + " demo " + dir + "/demo >/dev/null 2>&1";
  if (std::system(demo.c_str()) != 0) {
    std::fprintf(stderr, "term_bench: vxhost demo failed\n");
    return 1;
  }
  // Its last record starts a new page, which would leave the screen blank.
  {
    std::ifstream in(dir + "/demo/plot.dgf");
    std::ofstream out(dir + "/page.dgf");
    for (std::string line; std::getline(in, line);)
      if (line != "eject") out << line << '\n';
  }
  report("demo page", runs,
         {VXHOST_PATH, "play", "--driver", VXREGIS_PATH, "--device", "0,1,2,-240", dir + "/page.dgf"}, dir);

  // One polyline of 10^5 points across the plot, drawn as it arrives.
  {
    std::ofstream script(dir + "/polyline.vxs");
    script << "init-device 0 1 2 -240\nlines";
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) / (n - 1);
      script << ' ' << x << ' ' << 0.5 + 0.45 * std::sin(60 * M_PI * x) * std::cos(3 * M_PI * x);
    }
    script << "\n";
  }
  report("polyline", runs, {VXHOST_PATH, "run", "--driver", VXREGIS_PATH, dir + "/polyline.vxs"}, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
