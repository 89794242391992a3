/*
 * Turns a page of a PostScript or PDF document into a grid of lit and unlit pixels by running an
 * outside renderer through the shell, and compares two such grids. render builds the command, runs
 * it, reads back the grey picture it wrote and reports failure in the result instead of throwing.
 * A failed page may have a size but no pixels, so ok must be looked at before at() or compare_lit.
 */
#include "support/pdf_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/driver_fixture.h"

namespace vxtest {

namespace {

// Within single quotes the shell reads nothing specially; a quote in s closes the string, adds an
// escaped one and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// Output of a shell command and its exit status.
int run(const std::string& command, std::string& output, const std::string& log_path) {
  const int status = std::system((command + " >" + quoted(log_path) + " 2>&1").c_str());
  output = read_file(log_path);
  return status;
}

}  // namespace

long LitPage::count() const {
  long n = 0;
  for (const unsigned char v : lit) n += v;
  return n;
}

LitPage read_pgm(const std::string& path, int threshold) {
  LitPage page;
  std::ifstream in(path, std::ios::binary);
  // A word that begins with # drops the rest of its line, as comments may stand between the
  // numbers of the header.
  const auto token = [&in]() {
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);
    return t;
  };
  if (token() != "P5") return page;
  page.width = std::atoi(token().c_str());
  page.height = std::atoi(token().c_str());
  const int maximum = std::atoi(token().c_str());
  // Exactly one byte parts the header from the pixels; skipping all white space would also eat
  // first pixels of grey level 10 or 32.
  in.get();
  if (page.width <= 0 || page.height <= 0 || maximum != 255) return page;
  std::vector<unsigned char> grey(static_cast<std::size_t>(page.width) *
                                  static_cast<std::size_t>(page.height));
  in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
  if (!in) return page;
  page.lit.resize(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) page.lit[i] = grey[i] < threshold ? 1 : 0;
  page.ok = true;
  return page;
}

const char* renderer_name(Renderer r) {
  switch (r) {
    case Renderer::GhostscriptPs: return "gs (PostScript)";
    case Renderer::GhostscriptPdf: return "gs (PDF)";
    case Renderer::Poppler: return "pdftoppm";
  }
  return "?";
}

bool have_renderer(Renderer r) {
  const char* tool = r == Renderer::Poppler ? "pdftoppm" : "gs";
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

LitPage render(Renderer r, const std::string& document, const std::string& work_dir, int page,
               int dpi) {
  const std::string stem = work_dir + "/render-" + std::to_string(static_cast<int>(r)) + "-" +
                           std::to_string(page);
  const std::string pgm = stem + ".pgm";
  // A picture left under this name by an earlier call would otherwise pass for the new one when
  // the renderer writes nothing.
  std::remove(pgm.c_str());
  const std::string res = std::to_string(dpi);
  const std::string n = std::to_string(page);
  std::string command;
  if (r == Renderer::Poppler) {
    command = "pdftoppm -gray -aa no -aaVector no -r " + res + " -f " + n + " -l " + n +
              " -singlefile " + quoted(document) + " " + quoted(stem);
  } else {
    command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + res +
              " -dFirstPage=" + n + " -dLastPage=" + n + " -dTextAlphaBits=1 -dGraphicsAlphaBits=1";
    if (r == Renderer::GhostscriptPs) {
      // The size is in pixels: 612 by 792 points at 100 dpi give 850x1100. Fractions are dropped,
      // so 75 dpi gives a width of 637.
      command += " -g" + std::to_string(612 * dpi / 72) + "x" + std::to_string(792 * dpi / 72) +
                 " -dFIXEDMEDIA";
    }
    command += " -sOutputFile=" + quoted(pgm) + " " + quoted(document);
  }
  std::string said;
  const int status = run(command, said, stem + ".log");
  LitPage result = read_pgm(pgm);
  // An error message counts as failure even when the exit status is 0 and a picture was written.
  if (status != 0 || said.find("Error") != std::string::npos) {
    result.ok = false;
    result.log = said;
  }
  if (!result.ok && result.log.empty()) result.log = "no page picture from: " + command;
  return result;
}

PageDifference compare_lit(const LitPage& a, const LitPage& b, int radius) {
  PageDifference d;
  // Looks through a square of 2 * radius + 1 pixels a side, 25 pixels for radius 2; at() is false
  // off the page, so the edges need no test.
  const auto near = [radius](const LitPage& p, int x, int y) {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        if (p.at(x + dx, y + dy)) return true;
      }
    }
    return false;
  };
  // The lit patch around (x, y), followed through touching pixels until it
  // proves larger than a sliver.
  const auto sliver = [](const LitPage& p, int x, int y) {
    std::vector<std::pair<int, int>> patch{{x, y}};
    int x0 = x, x1 = x, y0 = y, y1 = y;
    // The patch is both the queue and the record of pixels seen, and grows during the loop. Hence
    // the index, and px and py as copies: emplace_back can move the storage.
    for (std::size_t i = 0; i < patch.size(); ++i) {
      const auto [px, py] = patch[i];
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = px + dx, ny = py + dy;
          if (!p.at(nx, ny)) continue;
          if (std::find(patch.begin(), patch.end(), std::pair{nx, ny}) != patch.end()) continue;
          patch.emplace_back(nx, ny);
          x0 = std::min(x0, nx), x1 = std::max(x1, nx), y0 = std::min(y0, ny), y1 = std::max(y1, ny);
          if (patch.size() > static_cast<std::size_t>(kSliverPixels)) return false;
        }
      }
    }
    // A 6x1 row passes; a 2x2 block or three pixels on a diagonal span both directions and do not.
    return x0 == x1 || y0 == y1;
  };
  const auto one_way = [&](const LitPage& from, const LitPage& to, long& lit, long& unmatched,
                           const char* name) {
    for (int y = 0; y < from.height; ++y) {
      for (int x = 0; x < from.width; ++x) {
        if (!from.at(x, y)) continue;
        ++lit;
        if (near(to, x, y) || sliver(from, x, y)) continue;
        if (unmatched++ == 0) {
          d.example += std::string(name) + " lit alone at (" + std::to_string(x) + ", " +
                       std::to_string(y) + ") from the top left; ";
        }
      }
    }
  };
  one_way(a, b, d.lit_a, d.only_a, "first");
  one_way(b, a, d.lit_b, d.only_b, "second");
  // Pages whose lit pixels all match still differ when their sizes do, so one is added to only_a
  // for same() to see.
  if (a.width != b.width || a.height != b.height) {
    d.example += "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                 " and " + std::to_string(b.width) + "x" + std::to_string(b.height);
    ++d.only_a;
  }
  return d;
}

// What a command says on its standard output and error, read through a
// pipe (so that nothing is left beside the file it looked at); its status.
int said_by(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, got);
  return ::pclose(p);
}

bool qpdf_check(const std::string& path, std::string& log) {
  // qpdf exits with 3 for mere warnings, so a file that draws only warnings does not pass either.
  return said_by("qpdf --check " + quoted(path), log) == 0;
}

int pdf_page_count(const std::string& path) {
  std::string out;
  if (said_by("qpdf --show-npages " + quoted(path), out) != 0) return -1;
  return std::atoi(out.c_str());
}

}  // namespace vxtest
