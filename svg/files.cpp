/*
 * Picks the name of each SVG page's file, opens it, and later finishes or abandons it. With no
 * file name set the name is generated; collected pages take the first free numbered name;
 * otherwise the named file is truncated. open_page_file must succeed first, since it records the
 * name that the finishing and abandoning steps report.
 */
#include "svg/files.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>

#include "printer/output_job.h"
#include "printer/params.h"

namespace vx {

namespace {

// The page files: what they are called and what is said about them.
constexpr OutputKind kPageFile = {
    "Starting to make SVG file.",
    nullptr,  // numbered names come from the host's template alone
    "svg.out.XXXXXXX",
    TmpNames::Unique,
    {"cannot open file '%s' in current directory\nwill try to open file in /tmp.",
     "Cannot open file '%s'."},
    {"Finished SVG file, executing command \"%s\".",
     "Possible error in executing that command (status=%d).",
     "Generated SVG file \"%s\"."},
};

bool ends_with_nocase(const std::string& s, std::string_view end) {
  if (s.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[s.size() - end.size() + i]);
    // Only s is folded, so end must be given in lower case.
    if (std::tolower(c) != end[i]) return false;
  }
  return true;
}

bool name_taken(const std::string& name) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link also counts as taken.
  return ::lstat(name.c_str(), &st) == 0;
}

// Where the pages collected under base go on: the first of its page names
// that no file has.
struct PageNames {
  std::string base;
  // Kept between calls: with plot.svg and plot-2.svg present, the first call returns plot-3.svg
  // and the next starts at plot-4.svg.
  int next = 1;
  std::string operator()() {
    // Stopping at INT_MAX keeps next++ from overflowing; the name returned after the loop is not
    // tested.
    while (next < INT_MAX) {
      std::string name = svg_page_name(base, next++);
      if (!name_taken(name)) return name;
    }
    return svg_page_name(base, next);
  }
};

std::string generated_name() {
  const std::optional<std::string> templ = svg_template();
  return generated_output_name(kPageFile, templ.has_value() ? templ->c_str() : nullptr,
                               ps_par.outfile_seq);
}

}  // namespace

std::string svg_page_name(const std::string& base, int k) {
  if (k <= 1) return base;
  const std::string number = "-" + std::to_string(k);
  if (ends_with_nocase(base, ".svg")) {
    // The ending is copied from base, which keeps its case: Plot.SVG with k = 2 gives Plot-2.SVG.
    return base.substr(0, base.size() - 4) + number + base.substr(base.size() - 4);
  }
  return base + number;
}

std::optional<std::string> svg_template() {
  if (!ps_par.outfile.has_value()) return std::nullopt;
  std::string templ = *ps_par.outfile;
  for (const std::string_view end : {".eps", ".ps"}) {
    if (ends_with_nocase(templ, end)) {
      templ.resize(templ.size() - end.size());
      templ += ".svg";
      break;
    }
  }
  return templ;
}

namespace svg {

bool open_page_file(SvgState& s) {
  const CurrentPrinterParameters& p = *g_printer;
  const bool collect = p.onefile != 0 || ps_par.append != 0;
  if (!collect) announce_output(kPageFile);
  std::string name;
  OpenHow how = OpenHow::Truncate;
  NameSource another;
  if (p.file.empty()) {
    name = generated_name();
    how = OpenHow::Exclusive;
    another = generated_name;
  } else if (collect) {
    // Pages collect under the name: each goes after those already there,
    // and none is written over.
    PageNames names{p.file};
    // Called before names is handed to another, so the counter is already past this name and a
    // further call yields a later one.
    name = names();
    how = OpenHow::Exclusive;
    another = names;
  } else {
    name = p.file;
  }
  s.out.close();
  if (!open_job_output(s.out, kPageFile, name, how, another)) return false;
  // Read back from the output because the file opened may not be the name first tried, for
  // instance after the fall-back to /tmp.
  s.file = s.out.name();
  return true;
}

void finish_page_file(SvgState& s) {
  const CurrentPrinterParameters& p = *g_printer;
  // Both a command and a non-zero print setting are needed; otherwise an empty command is passed
  // and nothing is executed.
  const bool print = !p.postscript_command.empty() && p.print != 0;
  finish_output(s.out, kPageFile, s.file, print ? p.postscript_command : std::string());
}

void abandon_page_file(SvgState& s) {
  s.out.close();
  report_abandoned(s.file, false);
}

}  // namespace svg

}  // namespace vx
