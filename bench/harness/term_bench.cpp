// vxhost term drawing live: a session played through a pseudo-terminal, the
// benchmark being the user's sixel terminal.  For the demo page and for a
// polyline of 10^5 points it reports the frames written a second and the
// bytes a frame, medians of several runs, and for a small change (one short
// vector, one typed character) the bytes of the frame of the bands that
// changed against the whole frame sent once output settles, as rows of the
// Markdown table of bench/run on standard output.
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
#include <string_view>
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

// A small change after a drawing: the frames of one session, the
// changed-band frame of the change and the whole frame after it.
struct SmallChange {
  double changed = 0, whole = 0;
};

bool whole_frame(std::string_view frame) {
  const auto image = vxhost::decode_sixel(frame);
  return image && std::count(image->pixels.begin(), image->pixels.end(), -1) == 0;
}

SmallChange measure_change(const std::string& script, const std::string& dir) {
  vxtest::PtyUserOptions o;
  o.dir = dir;
  o.argv = {VXHOST_PATH, "term", "--sixel", "--", "/bin/sh", script};
  vxtest::PtyUser user(o);
  if (user.wait_exit(60000) != 0) {
    std::fprintf(stderr, "term_bench: the session of %s failed\n", script.c_str());
    std::exit(1);
  }
  // The last frame of changes, and the whole frame that follows it.
  const auto frames = vxhost::sixel_strings(user.output());
  SmallChange c;
  for (std::size_t f = 0; f + 1 < frames.size(); ++f)
    if (!whole_frame(frames[f]) && whole_frame(frames[f + 1])) {
      c.changed = static_cast<double>(frames[f].size());
      c.whole = static_cast<double>(frames[f + 1].size());
    }
  if (c.whole == 0) {
    std::fprintf(stderr, "term_bench: no frame of changes in the session of %s\n", script.c_str());
    std::exit(1);
  }
  return c;
}

void report_change(const char* what, int runs, const std::string& script, const std::string& dir) {
  std::vector<double> changed, whole;
  for (int r = 0; r < runs; ++r) {
    const SmallChange c = measure_change(script, dir);
    changed.push_back(c.changed);
    whole.push_back(c.whole);
  }
  const double ratio = median(changed) / median(whole);
  std::printf("| 8. vxhost term: bytes of the changed-band frame after %s vs the whole frame | 1 | %.0f | %.0f | %.3f | ≤ 0.2 | %s |\n",
              what, median(changed), median(whole), ratio, ratio <= 0.2 ? "yes" : "**no**");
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

  // A fan of 24 vectors and a label, then one short vector; a screen of
  // text, then one character more.  Each change comes after the picture
  // before it has settled.
  {
    std::ofstream vector(dir + "/vector.sh");
    vector << "printf '\\033P0pS(E)";
    for (int k = 0; k < 24; ++k) vector << "P[400,240]V[" << k * 33 << "," << (k % 2 ? 0 : 479) << "]";
    vector << "T\"fan\"\\033\\\\'; sleep 1; printf '\\033P0pP[300,200]V[310,212]\\033\\\\'; sleep 1\n";
    std::ofstream text(dir + "/text.sh");
    text << "i=0; while [ $i -lt 22 ]; do echo \"line $i of a listing, the quick brown fox jumps over the lazy dog\"; "
            "i=$((i+1)); done; sleep 1; printf x; sleep 1\n";
  }
  report_change("one short vector", runs, dir + "/vector.sh", dir);
  report_change("one typed character", runs, dir + "/text.sh", dir);
  std::filesystem::remove_all(dir);
  return 0;
}
