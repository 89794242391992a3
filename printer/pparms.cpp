// The printgraph option string, the single save slot of the printer
// parameters and the report of the effective settings.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/diag.h"
#include "printer/params.h"
#include "printer/printer.h"

namespace vx {

namespace {

// Positions of the option string's words.
enum Word : std::size_t {
  kLandscape,
  kOnefile,
  kPrint,
  kRasters,
  kMaximize,
  kUnused,
  kWidth,
  kHeight,
  kMethod,
  kCommand,
  kFile,
  kTemplate,
  kPaper,
  kWordCount
};

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Split into at most kWordCount words.  A word that starts with ' or "
// runs to the next of the same mark (or to the end of the text) and may be
// empty or hold white space; the marks are not part of it.
std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  const char* p = text;
  while (words.size() < kWordCount) {
    while (is_space(*p)) ++p;
    if (*p == '\0') break;
    if (*p == '\'' || *p == '"') {
      const char mark = *p++;
      const char* end = std::strchr(p, mark);
      if (end == nullptr) end = p + std::strlen(p);
      words.emplace_back(p, end);
      p = *end == mark ? end + 1 : end;
    } else {
      const char* start = p;
      while (*p != '\0' && !is_space(*p)) ++p;
      words.emplace_back(start, p);
    }
  }
  return words;
}

// A decimal integer as the words give it: leading white space, a sign and
// digits; no digits read as 0, values beyond int are held at its limits.
int to_int(const std::string& word) {
  const long v = std::strtol(word.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// A word that is not -1 replaces the field.
void store_unless_unset(int& field, const std::string& word) {
  if (const int v = to_int(word); v != -1) field = v;
}

// printf onto the end of out, however long the values are.
[[gnu::format(printf, 2, 3)]] void append_format(std::string& out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n > 0) {
    const std::size_t end = out.size();
    out.resize(end + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + end, static_cast<std::size_t>(n) + 1, format, again);
    out.resize(end + static_cast<std::size_t>(n));
  }
  va_end(again);
}

void store_words(CurrentPrinterParameters& p, const std::vector<std::string>& words);

}  // namespace

int pparms(const char* options) {
  if (options == nullptr) return 0;
  std::vector<std::string> words;
  try {
    words = split_words(options);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  if (words.size() < kWordCount) return 0;

  CurrentPrinterParameters& p = *g_printer;
  try {
    store_words(p, words);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  return 1;
}

namespace {

// The words by position (there are kWordCount of them).
void store_words(CurrentPrinterParameters& p, const std::vector<std::string>& words) {
  store_unless_unset(p.landscape, words[kLandscape]);
  store_unless_unset(p.onefile, words[kOnefile]);
  store_unless_unset(p.print, words[kPrint]);
  // A resolution of 0 or below cannot be drawn at: ignored like unset.
  if (const int r = to_int(words[kRasters]); r > 0) p.rasters = r;
  if (!words[kPaper].empty()) {
    p.papername = words[kPaper];
    paper_to_ljcode(words[kPaper].c_str(), p.papersize);
  }
  store_unless_unset(p.maximize, words[kMaximize]);
  if (const float w = static_cast<float>(to_int(words[kWidth]) / 1000.0); w > 0) p.width = w;
  if (const float h = static_cast<float>(to_int(words[kHeight]) / 1000.0); h > 0) p.height = h;
  if (!words[kMethod].empty() && PrSetMethod(words[kMethod].c_str()) == 0) {
    p.method = words[kMethod];
  }
  if (!words[kCommand].empty()) {
    p.laserjet_command = words[kCommand];
    p.postscript_command = words[kCommand];
  }
  if (!words[kFile].empty()) p.file = words[kFile];
  if (!words[kTemplate].empty()) p.tempfile = words[kTemplate];
}

}  // namespace

void save_pparms() {
  try {
    printer_state.save_slot.saved = *g_printer;
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void restore_pparms() {
  if (!printer_state.save_slot.saved) return;
  // Moved back, so that putting the settings back takes no memory.
  *g_printer = std::move(*printer_state.save_slot.saved);
  printer_state.save_slot.saved.reset();
}

void print_pparms() {
  std::string out;
  append_format(out, "method = %s file = %s tempfile = %s\n", PrGetMethod(), PrGetOutputFilename(),
                PrGetOutputTempfilename());
  append_format(out, "laserjet command = %s\n", PrGetLaserJetCommand());
  append_format(out, "postscript command = %s\n", PrGetPostScriptCommand());
  append_format(out, "horizontal = %d onefile = %d print = %d\n", PrGetLandscapeMode(),
                PrGetOnefile(), PrGetPrintFiles());
  append_format(out, "rasters = %d papersize = %s maximize = %d font = %d\n", PrGetRasters(),
                PrGetPapersize(), g_printer->maximize, g_printer->font);
  append_format(out, "eject_op = %d do_printgraph = %d\n", PrGetEjectOp(), PrGetPrintgraphFlag());
  append_format(out, "papername = %s\n", g_printer->papername.c_str());
  append_format(out, "width = %g; height = %g\n", static_cast<double>(g_printer->width),
                static_cast<double>(g_printer->height));
  out += "\n";
  write_stderr(out.c_str());
}

}  // namespace vx
