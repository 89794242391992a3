// The PostScript document as a whole: opening (or appending to) the file,
// header comments, prolog and setup, fitting the figure on the page, the
// trailer and the print command.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/counts.h"
#include "core/diag.h"
#include "core/saved_params.h"
#include "postscript/backend.h"
#include "postscript/document.h"
#include "postscript/fonts.h"
#include "postscript/postscript.h"
#include "printer/output_job.h"
#include "printer/page_frame.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "printer/style.h"

namespace vx {

namespace {

// The document's files: what they are called and what is said about them.
constexpr OutputKind kDocumentFile = {
    "Starting to make postscript file.",
    nullptr,  // numbered names come from the host's template alone
    "ps.out.XXXXXXX",
    TmpNames::Unique,
    {"cannot open file '%s' in current directory\nwill try to open file in /tmp.",
     "Cannot open file '%s'."},
    {"Finished postscript file, executing command \"%s\".",
     "Possible error in executing that commmand (status=%d).",
     "Generated postscript file \"%s\"."},
};

// A name the driver makes up: from the host's template when it has one and
// a sequence number is free, else a unique name.
std::string generated_name() {
  return generated_output_name(
      kDocumentFile, ps_par.outfile.has_value() ? ps_par.outfile->c_str() : nullptr,
      ps_par.outfile_seq);
}

// The document's name; generated is set when the driver made it up.
void choose_file_name(bool& generated) {
  std::string& file_name = ps_context().file_name;
  generated = g_printer->file.empty();
  file_name = generated ? generated_name() : g_printer->file;
}

bool has_pver(const std::string& line) {
  const std::size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && std::string_view(line).substr(i).starts_with("/PVer");
}

// Open the new document under its file name, or under a fresh name in /tmp.
bool open_document(OutputFile& out, OpenHow how) {
  if (out.is_open()) return true;
  std::string& file_name = ps_context().file_name;
  std::string name = file_name;
  // A generated name that another driver created first: the next one.
  const NameSource another = how == OpenHow::Exclusive ? NameSource(generated_name) : NameSource();
  if (!open_job_output(out, kDocumentFile, name, how, another)) return false;
  file_name = out.name();
  return true;
}

// An appended document, written beside the old one, is complete: it takes
// the old one's name.  It is not: it goes, and the old document keeps its
// name and bytes.  False when the complete document cannot take the name
// (it is then left under its own name, which the report gives).
bool settle_replacement(bool complete) {
  PsContext& doc = ps_context();
  if (doc.replacement.empty()) return complete;
  if (!complete) {
    ps_drop_replacement();
    return false;
  }
  const bool renamed = ::rename(doc.replacement.c_str(), doc.file_name.c_str()) == 0;
  if (!renamed) {
    dmerro(
        dmtext("Error %d renaming '%s' to '%s'", -1, doc.replacement.c_str(), doc.file_name.c_str())
            .c_str());
  }
  doc.replacement.clear();
  return renamed;
}

}  // namespace

int ps_init(std::span<const float> block) {
  PsContext& doc = ps_context();
  CurrentPrinterParameters& p = *g_printer;
  ps.region = ps_par.region;
  if (!imageable_region_usable(ps.region)) return 0;
  load_block(block, static_cast<int>(block.size()));
  fill_printer_defaults(ps.append != 0);
  const PageFrame frame = make_page_frame();
  ps.region = frame.region;
  ps.fig_xminD = frame.dev_xmin;
  ps.fig_yminD = frame.dev_ymin;
  ps.fig_widthD = frame.dev_width;
  ps.fig_heightD = frame.dev_height;
  ps.fig_widthPS = frame.fig_width;
  ps.fig_heightPS = frame.fig_height;
  ps.point_size = frame.point_size;
  ps_reset_pen();
  if (doc.started) return 1;

  if (p.onefile == 0 && ps.append == 0) announce_output(kDocumentFile);
  bool generated = false;
  choose_file_name(generated);
  const OpenHow how = generated ? OpenHow::Exclusive : OpenHow::Truncate;
  // A generated name was free when it was made: a file there now is another
  // driver's, never one to append to.
  ps.append = !generated && ps_par.append != 0 && ::access(doc.file_name.c_str(), W_OK) == 0
                  ? ps_par.append
                  : 0;
  OutputFile& out = doc.stream;
  out.close();
  doc.replacement.clear();
  if (ps.append) {
    const AppendResult result = ps_append();
    if (result == AppendResult::Failed) return 0;
    if (result == AppendResult::Appended) {
      doc.started = 1;
      return 1;
    }
  }
  ps_par.pver_found = 0;
  const int nprolog = count_within(ps_par.n_prolog, {ps_par.prolog.size()});
  for (int i = 0; i < nprolog; ++i) {
    if (has_pver(ps_par.prolog[static_cast<std::size_t>(i)])) ps_par.pver_found = 1;
  }
  if (!open_document(out, how)) return 0;
  ps_write_header(out);
  ps_write_prolog(out);
  ps_write_setup(out);
  doc.page_count = 0;
  doc.page_pending = 1;
  doc.started = 1;
  return 1;
}

void ps_zflshz() {
  ps_end_path(0);
  ps_out().flush();
}

void ps_zwrapz() {
  PsContext& doc = ps_context();
  const CurrentPrinterParameters& p = *g_printer;
  OutputFile& out = doc.stream;
  ps_end_path(0);
  if (!doc.page_pending) out.put("Z\n");
  // The document stays open for the next frame, unless a write has failed:
  // then it is ended here and the failure reported.
  const bool keep_open = (p.onefile != 0 || ps.append != 0) && p.eject_op != 0;
  if (keep_open) out.flush();
  if (keep_open && out.error() == 0) {
    doc.page_pending = 1;
    ps_reset_pen();
    return;
  }
  const int level = ps_dsc_level();
  out.print("%%%%Trailer\n%%%%Pages: %d\n", doc.page_count);
  int column = 0;
  if (level >= 300) {
    out.put("%%DocumentNeededResources: font");
    column = 31;
  } else {
    out.put("%%DocumentFonts:");
    column = 16;
  }
  const int nfonts = ps_font_count();
  for (int f = 0; f < nfonts; ++f) {
    if (!ps_par.font_used[static_cast<std::size_t>(f)]) continue;
    if (column > 70) {
      if (level >= 300) {
        out.put("\n%%+ font");
        column = 8;
      } else {
        out.put("\n%%+");
        column = 3;
      }
    }
    const std::string& name = ps_par.fonts[static_cast<std::size_t>(f)];
    out.print(" %s", name.c_str());
    column += static_cast<int>(name.size()) + 1;
  }
  ps_clear_font_flags(true, false);
  out.put("\nW\n");
  if (level >= 210) out.put("%%EOF\n");
  doc.page_count = 0;
  const bool print = !p.postscript_command.empty() && p.print != 0;
  finish_output(out, kDocumentFile, doc.file_name, print ? p.postscript_command : std::string(),
                settle_replacement);
  doc.started = 0;
  doc.page_pending = 1;
  ps_reset_pen();
}

}  // namespace vx
