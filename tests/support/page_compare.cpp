#include "support/page_compare.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(VX_HAVE_PNG)
#include <png.h>
#endif

namespace vxtest {

long LitPage::count() const {
  long n = 0;
  for (const char c : lit) n += c != 0 ? 1 : 0;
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

LitPage lit_pixels_of_pgm(const std::string& path, int lit_below) {
  LitPage page;
  std::ifstream in(path, std::ios::binary);
  const auto token = [&in]() {
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);
    return t;
  };
  const std::string magic = token();
  page.width = std::atoi(token().c_str());
  page.height = std::atoi(token().c_str());
  const int maximum = std::atoi(token().c_str());
  in.get();
  if (magic != "P5" || page.width <= 0 || page.height <= 0 || maximum != 255) {
    page.error = "not a binary PGM of 8 bits: " + path;
    return page;
  }
  std::vector<unsigned char> grey(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
  in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
  if (!in) {
    page.error = "short PGM: " + path;
    return page;
  }
  page.lit.resize(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) page.lit[i] = grey[i] < lit_below ? 1 : 0;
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
  const png_color white{255, 255, 255};
  if (png_image_finish_read(&image, &white, grey.data(), 0, nullptr) == 0) {
    page.error = "cannot decode PNG " + path + ": " + image.message;
    return page;
  }
  page.width = static_cast<int>(image.width);
  page.height = static_cast<int>(image.height);
  page.lit.resize(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) page.lit[i] = grey[i] < lit_below ? 1 : 0;
#else
  page.error = "built without PNG support: cannot read " + path;
#endif
  return page;
}

namespace {

int pixels(double points, int dpi) { return static_cast<int>(points * dpi / 72.0 + 0.5); }

LitPage failed(const std::string& what, const std::string& log) {
  LitPage page;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  page.error = what + " failed: " + text.str();
  return page;
}

}  // namespace

LitPage render_postscript(const std::string& doc, const std::string& work_dir, int dpi, double width_pt,
                          double height_pt) {
  const std::string pgm = work_dir + "/gs.pgm", log = work_dir + "/gs.log";
  const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                          " -g" + std::to_string(pixels(width_pt, dpi)) + "x" +
                          std::to_string(pixels(height_pt, dpi)) + " -dFIXEDMEDIA -sOutputFile='" + pgm +
                          "' '" + doc + "' >'" + log + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return failed("gs", log);
  return lit_pixels_of_pgm(pgm);
}

LitPage render_svg_rsvg(const std::string& svg, const std::string& work_dir, int dpi) {
  const std::string png = work_dir + "/rsvg.png", log = work_dir + "/rsvg.log";
  const std::string d = std::to_string(dpi);
  const std::string cmd = "rsvg-convert -d " + d + " -p " + d + " -b white -o '" + png + "' '" + svg +
                          "' >'" + log + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return failed("rsvg-convert", log);
  return lit_pixels_of_png(png);
}

LitPage render_svg_chromium(const std::string& svg, const std::string& work_dir, double width_pt,
                            double height_pt) {
  const std::string png = work_dir + "/chromium.png", log = work_dir + "/chromium.log";
  const std::string browser = have_tool("chromium") ? "chromium" : "chromium-browser";
  // As root the browser runs only without its sandbox.
  const std::string no_sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";
  const std::string cmd =
      browser + no_sandbox +
      " --headless --disable-gpu --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir='" +
      work_dir + "/profile' --window-size=" + std::to_string(pixels(width_pt, 96)) + "," +
      std::to_string(pixels(height_pt, 96)) + " --screenshot='" + png + "' 'file://" + svg + "' >'" + log +
      "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return failed(browser, log);
  return lit_pixels_of_png(png);
}

PageDifference compare_lit(const LitPage& a, const LitPage& b, int radius) {
  PageDifference d;
  d.lit_a = a.count();
  d.lit_b = b.count();
  const auto near_lit = [radius](const LitPage& page, int x, int y) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius && page.at(x + dx, y + dy)) return true;
    return false;
  };
  const auto misses = [&](const LitPage& from, const LitPage& in, const char* name) {
    long n = 0;
    for (int y = 0; y < from.height; ++y)
      for (int x = 0; x < from.width; ++x) {
        if (!from.at(x, y) || near_lit(in, x, y)) continue;
        if (n++ == 0 && d.first_miss.empty()) {
          d.first_miss = std::string(name) + " at " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    return n;
  };
  d.a_not_in_b = misses(a, b, "first page's pixel");
  d.b_not_in_a = misses(b, a, "second page's pixel");
  return d;
}

}  // namespace vxtest
