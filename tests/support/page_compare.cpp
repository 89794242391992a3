/*
 * Renders documents with command-line tools and compares the results as maps of lit pixels. A
 * command runs through said_by(), the picture it wrote is read as PGM or PNG, and threshold()
 * marks the levels below a limit as lit; compare_lit() then matches two such maps in both
 * directions. A failed tool or unreadable picture comes back as text in the page's error, so look
 * at that before the pixels. Pictures get fixed names in the work directory, so renderings that
 * share a name must not run there at the same time.
 */
#include "support/page_compare.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#if defined(VX_HAVE_PNG)
#include <png.h>
#endif

namespace vxtest {

namespace {

// Makes one shell word of s. A quote cannot be escaped inside single quotes, so the word is
// closed, an escaped quote added and the word opened again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What a command says on its standard output and error, read through a
// pipe (so that nothing is left beside the files it looked at); its status.
int said_by(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  // The output is read to its end before pclose(); a tool still writing to a closed pipe would be
  // stopped by it.
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, got);
  // This is a wait status, not the bare exit code (an exit code of 1 arrives as 256), so callers
  // compare it with 0 only.
  return ::pclose(p);
}

void threshold(LitPage& page, const std::vector<unsigned char>& grey, int lit_below) {
  page.lit.resize(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) page.lit[i] = grey[i] < lit_below ? 1 : 0;
}

// Points are 1/72 inch, and adding 0.5 rounds to the nearest pixel: 595.28 points at 96 dpi are
// 793.71, so 794.
int pixels(double points, int dpi) { return static_cast<int>(points * dpi / 72.0 + 0.5); }

// The picture a command made, or what the command said when it failed or
// complained.
LitPage rendered(const std::string& command, const std::string& what, LitPage (*read)(const std::string&, int),
                 const std::string& picture, int lit_below) {
  // An earlier picture of the same name is removed first; otherwise a tool that wrote nothing
  // would appear to have made it.
  std::remove(picture.c_str());
  std::string said;
  const int status = said_by(command, said);
  // Output containing "Error" counts as a failure even when the status is 0.
  if (status != 0 || said.find("Error") != std::string::npos) {
    LitPage failed;
    failed.error = what + " failed: " + (said.empty() ? command : said);
    return failed;
  }
  return read(picture, lit_below);
}

}  // namespace

long LitPage::count() const {
  long n = 0;
  for (const unsigned char v : lit) n += v != 0 ? 1 : 0;
  return n;
}

bool have_tool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool can_read_png() {
#if defined(VX_HAVE_PNG)
  return true;
#else
  return false;
#endif
}

GreyPicture read_pgm(const std::string& path) {
  GreyPicture picture;
  std::ifstream in(path, std::ios::binary);
  // Header: magic, width, height, maximum, with "#" comments between.
  const auto token = [&in]() {
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);
    return t;
  };
  const std::string magic = token();
  picture.width = std::atoi(token().c_str());
  picture.height = std::atoi(token().c_str());
  const int maximum = std::atoi(token().c_str());
  // Exactly one blank byte separates the header from the pixels. Skipping blanks in general could
  // swallow first pixels whose levels happen to equal a blank's code.
  in.get();
  if (magic != "P5" || picture.width <= 0 || picture.height <= 0 || maximum != 255) {
    picture = {};
    picture.error = "not a binary PGM of 8 bits: " + path;
    return picture;
  }
  picture.grey.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  in.read(reinterpret_cast<char*>(picture.grey.data()), static_cast<std::streamsize>(picture.grey.size()));
  if (!in) {
    picture = {};
    picture.error = "short PGM: " + path;
  }
  return picture;
}

// After a failed read the picture has no pixels and size 0 by 0, and its error is passed on.
LitPage lit_pixels_of_pgm(const std::string& path, int lit_below) {
  const GreyPicture picture = read_pgm(path);
  LitPage page;
  page.width = picture.width;
  page.height = picture.height;
  page.error = picture.error;
  threshold(page, picture.grey, lit_below);
  return page;
}

LitPage lit_pixels_of_png(const std::string& path, int lit_below) {
  LitPage page;
#if defined(VX_HAVE_PNG)
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    page.error = "cannot read PNG " + path + ": " + image.message;
    return page;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
  // Transparent pixels are blended onto white, as if the page lay on paper.
  const png_color white{255, 255, 255};
  if (png_image_finish_read(&image, &white, grey.data(), 0, nullptr) == 0) {
    page.error = "cannot decode PNG " + path + ": " + image.message;
    return page;
  }
  page.width = static_cast<int>(image.width);
  page.height = static_cast<int>(image.height);
  threshold(page, grey, lit_below);
#else
  page.error = "built without PNG support: cannot read " + path;
#endif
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

bool have_renderer(Renderer r) { return have_tool(r == Renderer::Poppler ? "pdftoppm" : "gs"); }

LitPage render(Renderer r, const std::string& document, const std::string& work_dir, const RenderSettings& s) {
  // The name tells renderers and pages apart, but not documents or resolutions: rendering the same
  // page again replaces the earlier picture.
  const std::string stem = work_dir + "/render-" + std::to_string(static_cast<int>(r)) + "-" + std::to_string(s.page);
  const std::string pgm = stem + ".pgm";
  const std::string res = std::to_string(s.dpi), n = std::to_string(s.page);
  std::string command;
  if (r == Renderer::Poppler) {
    // With -singlefile pdftoppm adds no page number to the stem, so the picture is at the path in
    // pgm. Anti-aliasing is off here and for gs below, so that edges do not turn into intermediate
    // greys.
    command = "pdftoppm -gray -aa no -aaVector no -r " + res + " -f " + n + " -l " + n + " -singlefile " +
              quoted(document) + " " + quoted(stem);
  } else {
    command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + res + " -dFirstPage=" + n + " -dLastPage=" + n +
              " -dTextAlphaBits=1 -dGraphicsAlphaBits=1";
    // For PostScript the page size is imposed in pixels, and FIXEDMEDIA keeps the document from
    // changing it: 612 by 792 points at 100 dpi give -g850x1100. A PDF page brings its own size.
    if (r == Renderer::GhostscriptPs) {
      command += " -g" + std::to_string(pixels(s.width_pt, s.dpi)) + "x" + std::to_string(pixels(s.height_pt, s.dpi)) +
                 " -dFIXEDMEDIA";
    }
    command += " -sOutputFile=" + quoted(pgm) + " " + quoted(document);
  }
  return rendered(command, renderer_name(r), lit_pixels_of_pgm, pgm, s.lit_below);
}

LitPage render_svg_rsvg(const std::string& svg, const std::string& work_dir, int dpi) {
  const std::string png = work_dir + "/rsvg.png", d = std::to_string(dpi);
  return rendered("rsvg-convert -d " + d + " -p " + d + " -b white -o " + quoted(png) + " " + quoted(svg),
                  "rsvg-convert", lit_pixels_of_png, png, kLitBelow);
}

LitPage render_svg_chromium(const std::string& svg, const std::string& work_dir, double width_pt,
                            double height_pt) {
  const std::string png = work_dir + "/chromium.png";
  const std::string browser = have_tool("chromium") ? "chromium" : "chromium-browser";
  // As root the browser runs only without its sandbox.
  const std::string no_sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";
  const std::string command =
      browser + no_sandbox +
      " --headless --disable-gpu --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
      quoted(work_dir + "/profile") + " --window-size=" + std::to_string(pixels(width_pt, 96)) + "," +
      std::to_string(pixels(height_pt, 96)) + " --screenshot=" + quoted(png) + " " + quoted("file://" + svg);
  // The browser reports on its standard error as it goes; only its status
  // and the picture tell.
  std::remove(png.c_str());
  std::string said;
  if (said_by(command, said) != 0) {
    LitPage failed;
    failed.error = browser + " failed: " + said;
    return failed;
  }
  return lit_pixels_of_png(png, kLitBelow);
}

// A lit pixel is matched when the other page has one within radius in x and y; radius 1 searches a
// 3 by 3 square. Unmatched ones are counted for each page, with slivers left out if the settings
// forgive them.
PageDifference compare_lit(const LitPage& a, const LitPage& b, const CompareSettings& settings) {
  PageDifference d;
  const int radius = settings.radius;
  const auto near = [radius](const LitPage& p, int x, int y) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (p.at(x + dx, y + dy)) return true;
    return false;
  };
  // The lit patch around (x, y), followed through touching pixels until it
  // proves larger than a sliver.
  const auto sliver = [](const LitPage& p, int x, int y) {
    // patch is both the list of pixels seen and the queue still to be followed, so it grows during
    // the loop. It is walked by index and each pair is copied, since emplace_back may move the
    // storage.
    std::vector<std::pair<int, int>> patch{{x, y}};
    int x0 = x, x1 = x, y0 = y, y1 = y;
    for (std::size_t i = 0; i < patch.size(); ++i) {
      const auto [px, py] = patch[i];
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = px + dx, ny = py + dy;
          if (!p.at(nx, ny) || std::find(patch.begin(), patch.end(), std::pair{nx, ny}) != patch.end()) continue;
          patch.emplace_back(nx, ny);
          x0 = std::min(x0, nx), x1 = std::max(x1, nx), y0 = std::min(y0, ny), y1 = std::max(y1, ny);
          // Giving up here bounds the work: the linear search through patch never runs over a
          // large shape.
          if (patch.size() > static_cast<std::size_t>(kSliverPixels)) return false;
        }
    }
    // A small patch is a sliver only when it is one pixel wide or high: three pixels in a row are,
    // a 2 by 2 block is not.
    return x0 == x1 || y0 == y1;
  };
  const auto one_way = [&](const LitPage& from, const LitPage& to, long& lit, long& unmatched, const char* name) {
    for (int y = 0; y < from.height; ++y)
      for (int x = 0; x < from.width; ++x) {
        if (!from.at(x, y)) continue;
        ++lit;
        if (near(to, x, y) || (settings.slivers_forgiven && sliver(from, x, y))) continue;
        // Only the first unmatched pixel in each direction is described, while the rest are just
        // counted.
        if (unmatched++ == 0)
          d.example += std::string(name) + " lit alone at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") from the top left; ";
      }
  };
  // Both directions are needed: marks that only b has would not show when a's pixels are looked up
  // in b.
  one_way(a, b, d.lit_a, d.only_a, "first");
  one_way(b, a, d.lit_b, d.only_b, "second");
  if (a.width != b.width || a.height != b.height) {
    d.example += "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                 std::to_string(b.width) + "x" + std::to_string(b.height);
    // The difference in size counts as one more unmatched pixel, so two blank pages of unequal
    // size do not pass as equal.
    ++d.only_a;
  }
  return d;
}

// qpdf also ends with a non-zero status for mere warnings, so a file that draws warnings fails
// this check; log holds what was said.
bool qpdf_check(const std::string& path, std::string& log) { return said_by("qpdf --check " + quoted(path), log) == 0; }

int pdf_page_count(const std::string& path) {
  std::string out;
  // -1 means that qpdf failed, which keeps it apart from any real page count.
  if (said_by("qpdf --show-npages " + quoted(path), out) != 0) return -1;
  return std::atoi(out.c_str());
}

}  // namespace vxtest
