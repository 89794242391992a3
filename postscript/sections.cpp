// The sections of a new document: header comments, the host's prolog with
// the level filters, and the setup built from the host's parameters.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/counts.h"
#include "core/truncate.h"
#include "postscript/backend.h"
#include "postscript/document.h"
#include "postscript/fonts.h"
#include "printer/params.h"
#include "printer/style.h"

namespace vx {

namespace {

// The longest line a document may hold.
constexpr int kCommentLine = 255;

bool nonempty(const std::optional<std::string>& s) { return s.has_value() && !s->empty(); }

// Who the document is for: "*()" from the environment, else the user's
// full name or login name, else the terminal's login name.
std::string user_name() {
  // The first source that exists decides. A variable that is set but empty still counts and gives
  // an empty name, whereas empty fields of the password entry are passed over.
  if (const char* env = std::getenv("*()")) return env;
  if (const passwd* pw = ::getpwuid(::getuid())) {
    if (pw->pw_gecos != nullptr && pw->pw_gecos[0] != '\0') return pw->pw_gecos;
    if (pw->pw_name != nullptr && pw->pw_name[0] != '\0') return pw->pw_name;
  }
  if (const char* login = ::getlogin()) return login;
  return {};
}

}  // namespace

// The level picks the dialect: 3.0 from 300 up, 2.1 from 210 to 299, 2.0 below that. Entries
// marked (atend) are promises that the trailer of the document has to fill in.
void ps_write_header(OutputFile& out) {
  const int level = ps_dsc_level();
  // Only an onefile of exactly 0 can claim EPSF; -1, the unset value, does not, and neither does
  // any nonzero ps.append.
  const bool single = g_printer->onefile == 0 && ps.append == 0;
  if (level >= 300) {
    out.put(single ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n");
  } else if (level >= 210) {
    out.put(single ? "%!PS-Adobe-2.1 EPSF-2.0\n" : "%!PS-Adobe-2.1\n");
  } else {
    out.put(single ? "%!PS-Adobe-2.0 EPSF-2.0\n" : "%!PS-Adobe-2.0\n");
  }
  const std::string title = nonempty(ps_par.title) ? *ps_par.title : "TALVEX Graphics";
  out.put("%%Title: ");
  // The 9 is the length of "%%Title: ", which leaves 246 of the 255 characters for the string; the
  // 7 below stands for "%%For: " in the same way.
  ps_string(title.data(), static_cast<int>(title.size()), kCommentLine - 9);
  out.put("\n%%Creator: TALVEX\n%%For: ");
  const std::string name = user_name();
  ps_string(name.data(), static_cast<int>(name.size()), kCommentLine - 7);
  // print takes a printf format, so percent signs meant for the document are doubled here, unlike
  // in the put calls.
  out.print("\n%%%%CreationDate: %s\n", ps_date_now().c_str());
  const auto box = ps_bounding_box();
  out.print("%%%%BoundingBox: %d %d %d %d\n", box[0], box[1], box[2], box[3]);
  out.put("%%Pages: (atend)\n");
  if (level >= 300) {
    out.put("%%DocumentData: Clean7Bit\n%%DocumentNeededResources: (atend)\n");
  } else {
    out.put("%%DocumentFonts: (atend)\n");
  }
  out.put("%%EndComments\n");
}

void ps_write_prolog(OutputFile& out) {
  const int level = ps_dsc_level();
  if (level >= 210) out.put("%%BeginProlog\n");
  const int n = count_within(ps_par.n_prolog, {ps_par.prolog.size()});
  for (int i = 0; i < n; ++i) {
    const std::string_view line = ps_par.prolog[static_cast<std::size_t>(i)];
    // Only the marker lines are dropped; the code between them stays. Level 200 loses both kinds,
    // 210 keeps the ProcSet markers and loses the Resource ones, 300 keeps both.
    if (level < 210 && (line.starts_with("%%BeginProcSet") || line.starts_with("%%EndProcSet"))) {
      continue;
    }
    if (level < 300 &&
        (line.starts_with("%%BeginResource") || line.starts_with("%%EndResource"))) {
      continue;
    }
    out.put(line);
    out.put('\n');
  }
  // Opens the setup section that ps_write_setup closes, so this must run first. Below 210 nothing
  // is written here: %%EndProlog then follows the setup, which counts as part of the prolog.
  if (level >= 210) out.put("%%EndProlog\n%%BeginSetup\n");
}

namespace {

void write_lines(OutputFile& out, const std::vector<std::string>& lines, int n) {
  for (int i = 0; i < count_within(n, {lines.size()}); ++i) {
    out.put(lines[static_cast<std::size_t>(i)]);
    out.put('\n');
  }
}

// Components written on one line of a colour table before it is continued
// on the next, so that no line of the document grows past 255 characters.
constexpr int kComponentsPerLine = 16;

void write_components(OutputFile& out, const ColourTable& table, int i) {
  for (int k = 0; k < table.m; ++k) {
    // Twenty components break once, before k = 16, while sixteen stay on one line; the k > 0 test
    // prevents a break before the first.
    if (k > 0 && k % kComponentsPerLine == 0) out.put("\n\t  ");
    out.print("%g ", static_cast<double>(table.component(i, k)));
  }
}

// A colour table of the page style, the colours it holds: a number for a
// grey level, an array of the components otherwise.
void write_colours(OutputFile& out, const char* name, const ColourTable& table) {
  out.print("/%s [\n", name);
  for (int i = 0; i < table.size(); ++i) {
    if (table.m == 1) {
      out.print("\t%g\n", static_cast<double>(table.component(i, 0)));
    } else {
      out.put("\t[ ");
      write_components(out, table, i);
      out.put("]\n");
    }
  }
  out.put("] def\n");
}

// The procedures an older host prolog lacks.
constexpr const char* kCompatibility[] = {
    "% Did not find /PVer setting...assuming old preamble.\n",
    "% Do extra work to cooperate with new TALVEX driver.\n",
    "currentdict 150 dict copy end begin\n",
    "currentdict /Iv known not {/Iv {} def} if\n",
    "/SImage {\n",
    " /Bits exch def /Ht exch def /Wid exch def\n",
    " {1 exch sub} currenttransfer concatprocs settransfer\n",
    " /SIstr Bits Wid mul 7 add 8 idiv string def\n",
    " Wid Ht Bits [ Wid 0 0 Ht 0 0 ]\n",
    " { currentfile SIstr readhexstring pop } image\n",
    "} bd\n",
    "/Penup false def\n",
    "/Ph {gsave Pch-x pch-y rmoveto Show grestore} bd\n",
    "/Pu {load /XEQ exch def /Penup true def} bd\n",
    "/Pd {/XEQ {} def /Penup false def} bd\n",
    "/Px {currentdict /XEQ known {XEQ} if} bd\n",
    "/h {Penup {rmoveto Px} {rlineto} ifelse} bd\n",
    "/j {neg Penup {rmoveto Px} {rlineto} ifelse} bd\n",
    "/k {exch neg exch Penup {rmoveto Px} {rlineto} ifelse} bd\n",
    "/l {neg exch neg exch Penup {rmoveto Px} {rlineto} ifelse} bd\n",
    "/m {moveto Penup {Px} if} bd\n",
    "/x {0 Penup {rmoveto Px} {rlineto} ifelse} bd\n",
    "/y {0 exch Penup {rmoveto Px} {rlineto} ifelse} bd\n",
    "/w {neg x} bd\n",
    "/z {neg y} bd\n",
    "/a {newpath moveto dup y exch x neg y closepath} bd\n",
    "/b {a fill} bd\n",
    "/c {a stroke} bd\n",
};

}  // namespace

// Defines the document's parameters, then runs the initialization. PostScript executes as it
// reads, so the order matters: GColors must exist before Colors takes its value.
void ps_write_setup(OutputFile& out) {
  const CurrentPrinterParameters& p = *g_printer;
  const auto& r = ps.region;
  out.put("% fixed controlling parameters\n");
  out.print("/Landscape %s def\n", p.landscape != 0 ? "true" : "false");
  out.print("/Region [%g %g %g %g] def\n", static_cast<double>(r[0]), static_cast<double>(r[1]),
            static_cast<double>(r[2]), static_cast<double>(r[3]));
  // Without host lines the printer itself decides: it looks for processcolors in statusdict, takes
  // 1 when the name is missing, and bw is true when the number is 1.
  out.put("/bw ");
  if (count_within(ps_par.n_bw_lines, {ps_par.bw_lines.size()}) > 0) {
    write_lines(out, ps_par.bw_lines, ps_par.n_bw_lines);
  } else {
    out.put("statusdict begin /processcolors where\n{pop processcolors} {1} ifelse end 1 eq");
  }
  out.put(" def\n");
  out.print("/RastersPerInch %ld def\n", static_cast<long>(p.rasters));
  out.print("/PointSize %g def\n", static_cast<double>(ps.point_size));
  out.put("/Fonts [\n");
  const int nfonts = ps_font_count();
  for (int f = 0; f < nfonts; ++f) {
    out.print("\t/%s\n", ps_par.fonts[static_cast<std::size_t>(f)].c_str());
  }
  out.put("] def\n");
  ps_clear_font_flags(true, true);
  const PageStyle style = host_page_style(ps.point_size);
  write_colours(out, "GColors", style.graphics);
  const int bsize = ps_par.bcolor_size;
  // A background given as components writes BColor and sets BackCol to 1; one given by number
  // makes BackIdx true and puts that number in BackCol.
  out.print("/BackIdx %s def\n", style.background_given ? "false" : "true");
  if (style.background_given) {
    // The background colour is one colour of its components in a row.
    const ColourTable background{style.background, 1, static_cast<int>(style.background.size())};
    // Three components of 1 read "/BColor [ [ 1 1 1 ] ] def" with bsize 3; a single one reads
    // "/BColor [ 1 ] def" with bsize 1. The number of components comes from style.background, not
    // from bsize.
    out.print("/BColor [ %s", bsize > 1 ? "[ " : "");
    write_components(out, background, 0);
    out.print("%s] def\n", bsize > 1 ? "] " : "");
  }
  out.print("/BackCol %d def\n", style.background_given ? 1 : style.background_number);
  write_colours(out, "IColors", style.image);
  out.put("/Colors GColors def\n");
  // ps_zpntsz writes "/Bu Pu B" for '*', so Bu has to be defined; without host lines it does what
  // Pc does.
  if (count_within(ps_par.n_bu_lines, {ps_par.bu_lines.size()}) > 0) {
    write_lines(out, ps_par.bu_lines, ps_par.n_bu_lines);
  } else {
    out.put("/Bu {Pc} def\n");
  }
  out.put("\n% all initialization action here\n");
  // These lines include an empty Iv for a prolog that has none, so they must come before Iv is
  // called below.
  if (ps_par.pver_found == 0) {
    for (const char* line : kCompatibility) out.put(line);
  }
  out.put("Iv I\ncurrentdict /Ic known {Ic} if\ncurrentdict /If known {If} if\n");
  write_lines(out, ps_par.setup_lines, ps_par.n_setup_lines);
  out.put(ps_dsc_level() >= 210 ? "\n%%EndSetup\n\n" : "\n%%EndProlog\n\n");
  ps_context().defined = ps_page_definitions();
}

// A region of 18.5 18 593.5 774 gives 18 18 594 775: the lower corner is truncated, the upper one
// truncated and raised by one even when it is already whole.
std::array<int, 4> ps_bounding_box() {
  const auto& r = ps.region;
  const auto past = [](float v) {
    const int i = trunc_to_int(v);
    // Adding 1 to INT_MAX would overflow, which is undefined for int.
    return i == INT_MAX ? i : i + 1;
  };
  return {trunc_to_int(r[0]), trunc_to_int(r[1]), past(r[2]), past(r[3])};
}

}  // namespace vx
