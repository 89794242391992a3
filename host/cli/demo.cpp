// vxhost demo: the built-in sample.  A scatter plot with axes, tick labels,
// a title, several plotting symbols, a dashed line, a filled polygon and an
// image is drawn on a terminal stream with a deferred graphics file open,
// redrawn, printed to PostScript and to a LaserJet file, and the deferred
// file is played back into a second PostScript document.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/cli/commands.h"
#include "host/cli/demo.h"
#include "host/cli/play.h"
#include "host/cli/postscript_settings.h"

namespace vxhost {

// The host's PostScript settings: prolog, two fonts, six graphics colours,
// ten grey levels for images, the title and the page region.
PostScriptSettings demo_settings() {
  PostScriptSettings settings;
  settings.fonts = {"Helvetica", "Times-Roman"};
  settings.title = "vxregis demo: growth of three samples";
  settings.graphics_colours = {6, 3, {0, 0.8f, 0, 0, 0.7f, 0.5f,     // red
                                      0, 0, 0.6f, 0, 0.4f, 0,        // green
                                      0, 0, 0, 0.8f, 0, 0.6f}};      // blue
  for (int i = 0; i < 10; ++i) settings.image_colours.values.push_back(1.0f - static_cast<float>(i) / 10.0f);
  settings.image_colours.n = 10;
  settings.image_colours.m = 1;
  return settings;
}

void draw_demo_plot(Driver& d, const Block& block) {
  // Clip to the whole figure, so the labels in the margins are drawn: the
  // host sends the clip rectangle that goes with the setting.
  const float clip[10] = {65, 1, 32, block[21], 33, block[22], 34, block[23], 35, block[24]};
  d.set_params(clip);
  const float solid[2] = {8, 1};
  d.set_params(solid);
  // Axes and ticks.
  const float ax[3] = {0, 0, 1}, ay[3] = {1, 0, 0};
  d.lines(ax, ay);
  std::vector<float> tx1, ty1, tx2, ty2;
  for (int i = 0; i <= 5; ++i) {
    const float t = static_cast<float>(i) / 5.0f;
    tx1.push_back(t); ty1.push_back(0); tx2.push_back(t); ty2.push_back(-0.03f);
    tx1.push_back(0); ty1.push_back(t); tx2.push_back(-0.02f); ty2.push_back(t);
  }
  d.segments(tx1, ty1, tx2, ty2);
  for (int i = 0; i <= 5; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "%d", i * 20);
    const float t = static_cast<float>(i) / 5.0f;
    d.text(t, -0.09f, 0.5f, label);
    d.text(-0.07f, t - 0.02f, 0.5f, label);
  }
  d.text(0.5f, 1.05f, 0.5f, "Growth of three samples");
  d.text(0.5f, -0.17f, 0.5f, "days");
  // Three samples with different plotting symbols.
  const int symbols[3] = {0, 2, 3};
  for (int s = 0; s < 3; ++s) {
    std::vector<float> x, y;
    for (int i = 0; i < 10; ++i) {
      const float t = 0.05f + 0.1f * static_cast<float>(i);
      x.push_back(t);
      y.push_back(0.15f + 0.25f * static_cast<float>(s) + 0.3f * t * t +
                  0.04f * std::sin(7.0f * t + static_cast<float>(s)));
    }
    const float sym[4] = {15, static_cast<float>(symbols[s]), 10, static_cast<float>(s + 2)};
    d.set_params(sym);
    d.points(x, y);
  }
  // A dashed trend line.
  const float dashed[2] = {8, 3};
  d.set_params(dashed);
  const float lx[2] = {0.05f, 0.95f}, ly[2] = {0.2f, 0.9f};
  d.lines(lx, ly);
  d.set_params(solid);
  // A filled polygon: the band of the second sample.
  const float colour[2] = {10, 2};
  d.set_params(colour);
  const float px[4] = {0.6f, 0.9f, 0.9f, 0.6f}, py[4] = {0.05f, 0.05f, 0.12f, 0.12f};
  d.polygon(px, py);
  // An image in the upper left corner.
  std::vector<float> ix, iy, iz;
  for (int i = 0; i <= 6; ++i) ix.push_back(0.05f + 0.04f * static_cast<float>(i));
  for (int j = 0; j <= 4; ++j) iy.push_back(0.75f + 0.04f * static_cast<float>(j));
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) iz.push_back(static_cast<float>(i + j));
  d.image(ix, iy, iz, 0.0f, 8.0f, -999.0f);
  // A character mark: the letter O at the mean.
  const float mark[2] = {15, 79};
  d.set_params(mark);
  const float mx[1] = {0.5f}, my[1] = {0.5f};
  d.points(mx, my);
}

namespace {

bool have_program(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') q += "'\\''";
    else q.push_back(c);
  }
  return q + "'";
}

// One printgraph of the demo: the method, its file in the output folder,
// and the picture an outside tool makes of it (the command of the tool for
// the document and the picture).
struct DemoPrintgraph {
  const char* method;
  const char* file;
  const char* what;
  const char* tool;  // the program the picture needs
  std::string (*picture_command)(const std::string& document, const std::string& picture);
  const char* picture;
  const char* picture_what;
  const char* missing;  // why there is no picture without the tool
};

const DemoPrintgraph kDemoPrintgraphs[] = {
    {"postscript", "plot.ps", "PostScript document", "gs",
     [](const std::string& doc, const std::string& png) {
       return "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile=" + shell_quote(png) + " " +
              shell_quote(doc);
     },
     "plot-ps.png", "Ghostscript picture of the PostScript", "Ghostscript (gs) is not installed"},
    {"laserjet", "plot.lj", "LaserJet PCL file", nullptr, nullptr, "plot-lj.png", "picture of the LaserJet page",
     nullptr},
    {"pdf", "plot.pdf", "PDF document", "pdftoppm",
     [](const std::string& doc, const std::string& png) {
       // pdftoppm adds the extension to the name it is given.
       return "pdftoppm -png -r 60 -singlefile " + shell_quote(doc) + " " +
              shell_quote(png.substr(0, png.size() - std::string_view(".png").size()));
     },
     "plot-pdf.png", "poppler picture of the PDF", "poppler's pdftoppm is not installed"},
    {"svg", "plot.svg", "SVG page", "rsvg-convert",
     [](const std::string& doc, const std::string& png) {
       return "rsvg-convert -d 60 -p 60 -b white -o " + shell_quote(png) + " " + shell_quote(doc);
     },
     "plot-svg.png", "librsvg picture of the SVG", "rsvg-convert is not installed"},
};

void report(const std::string& path, const char* what) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_size > 0)
    std::cout << path << "  " << what << " (" << st.st_size << " bytes)\n";
  else
    std::cout << path << "  " << what << ": not written\n";
}

constexpr const char* demo_usage =
    "usage: vxhost demo [OUTDIR]   draw the built-in sample through the driver and write its\n"
    "                              results (terminal stream, deferred file, PostScript, LaserJet,\n"
    "                              PDF, SVG and pictures) into OUTDIR, by default out\n";

}  // namespace

int cmd_demo(const Args& args) {
  if (help_asked(args)) return show_help(demo_usage);
  if (args.size() > 1) return usage_error(demo_usage);
  const std::string out = args.empty() ? "out" : args[0];
  if (::mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
    std::cerr << "vxhost: cannot make the folder " << out << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  const std::string regis = out + "/terminal.regis";
  const std::string dgf = out + "/plot.dgf";
  // Printgraphs by each method into its file, with the driver's own
  // settings for the rest.
  std::vector<std::string> printgraphs;
  try {
    for (const DemoPrintgraph& p : kDemoPrintgraphs) {
      PrintgraphChoice choice;
      choice.method = p.method;
      choice.file = out + "/" + p.file;
      printgraphs.push_back(printgraph_options(choice));
    }
  } catch (const std::invalid_argument& e) {
    std::cerr << "vxhost: " << e.what() << "\n";
    return 2;
  }
  ::unlink(dgf.c_str());
  for (const DemoPrintgraph& p : kDemoPrintgraphs) ::unlink((out + "/" + p.file).c_str());
  {
    DriverOptions options;
    options.terminal = TerminalKind::File;
    options.terminal_file = regis;
    options.env_unset = {"BATCH", "VX_PRINTGRAPH_METHOD", "VX_PRINTGRAPH_ONEFILE",
                         "VX_PRINT_ORIENTATION"};
    Driver d(options);
    const float device[4] = {0, 1, 2, -240};  // no pause at a new frame
    const Block block = d.init_with(device);
    d.defer(2, dgf);
    draw_demo_plot(d, block);
    d.redraw();
    std::string error;
    if (!send_postscript_settings(d, demo_settings(), error)) std::cerr << "vxhost: " << error << "\n";
    for (const std::string& o : printgraphs) d.printgraph(o);
    d.eject();
    d.wrap();
    d.close_requests();
    d.wait_exit();
  }
  report(regis, "terminal stream (ReGIS), with its redraw");
  if (cmd_preview({"regis", regis, out + "/terminal.png"}) == 0) report(out + "/terminal.png", "picture of the terminal");
  report(dgf, "deferred graphics file");
  for (const DemoPrintgraph& p : kDemoPrintgraphs) {
    const std::string document = out + "/" + p.file, picture = out + "/" + p.picture;
    report(document, p.what);
    if (p.tool == nullptr) {
      // The LaserJet page is pictured by vxhost itself.
      if (cmd_preview({"pcl", document, picture}) == 0) report(picture, p.picture_what);
    } else if (have_program(p.tool)) {
      const std::string cmd = p.picture_command(document, picture) + " >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) report(picture, p.picture_what);
    } else {
      std::cout << picture << "  skipped: " << p.missing << "\n";
    }
  }
  const std::string replay = out + "/replay.ps";
  ::unlink(replay.c_str());
  if (cmd_play({dgf, "--printgraph", "postscript", "--out", replay, "--terminal", out + "/replay.regis"}) == 0)
    report(replay, "the deferred file played back into PostScript");
  return 0;
}

}  // namespace vxhost
