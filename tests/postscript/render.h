// Rendering PostScript documents with Ghostscript for the tests: a grey
// page image and what the interpreter said.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "printer/params.h"
#include "support/driver_fixture.h"
#include "support/page_compare.h"

namespace vxtest {

inline bool have_ghostscript() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

// The lines of our own prolog, as the host sends them.
inline std::vector<std::string> prolog_lines() {
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/data/prolog.ps");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The host's settings carry our own prolog.
inline void use_our_prolog() {
  vx::ps_par.prolog = prolog_lines();
  vx::ps_par.n_prolog = static_cast<int>(vx::ps_par.prolog.size());
}

// One page at 72 dots per inch: pixel (x, y) covers the point square whose
// lower left corner is (x, height - 1 - y) in page coordinates.
struct GreyPage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  std::string log;    // interpreter output
  int status = -1;    // interpreter exit status

  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  // Darkest pixel within r pixels of the page point (px, py).
  int darkest_near(double px, double py, int r) const {
    const int cx = static_cast<int>(px), cy = height - 1 - static_cast<int>(py);
    int best = 255;
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) best = std::min(best, at(x, y));
    return best;
  }
};

// Render page page_number (from 1) of a document.
inline GreyPage render_page(const std::string& doc_path, const std::string& work_dir,
                            int page_number = 1) {
  GreyPage page;
  const std::string pgm = work_dir + "/page" + std::to_string(page_number) + ".pgm";
  const std::string log = work_dir + "/gs.log";
  const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -g612x792 "
                          "-dFIXEDMEDIA -sOutputFile='" + work_dir + "/page%d.pgm' '" +
                          doc_path + "' >'" + log + "' 2>&1";
  page.status = std::system(cmd.c_str());
  page.log = read_file(log);
  const GreyPicture picture = read_pgm(pgm);
  page.width = picture.width;
  page.height = picture.height;
  page.pixels = picture.grey;
  return page;
}

}  // namespace vxtest
