// Page starts, lazy parameter emission, path ends and string literals.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/counts.h"
#include "postscript/backend.h"
#include "postscript/fonts.h"
#include "printer/params.h"
#include "printer/style.h"

namespace vx {

namespace {

struct ParamOperator {
  int first;
  int count;
  const char* name;
};

// The runs of bgrp that reach the document, each through its own setter.
constexpr ParamOperator kParamOperators[] = {
    {bg_line_type, 1, "St"},      {bg_line_width, 1, "Sw"},    {bg_colour, 1, "SC"},
    {bg_string_angle, 1, "Sr"},   {bg_plot_char, 1, "Sp"},     {bg_cex, 1, "Sx"},
    {bg_plot_x1, 4, "So"},        {bg_fig_x1, 4, "Sg"},        {bg_char_angle, 1, "Sh"},
    {bg_clip_to_figure, 1, "Sd"}, {bg_font, 1, "Sf"},
};

bool run_changed(const ParamOperator& op) {
  for (int k = op.first; k < op.first + op.count; ++k) {
    if (bgrp(k) != current_am(k)) return true;
  }
  return false;
}

// The font bgrp(79) chooses, as the page style chooses it; -1 when there is
// none to use.  A font number of -0.5 or below (or not a number), which the
// style wraps around to the last fonts, declares none.
int font_index(int nfonts) {
  if (!(static_cast<double>(bgrp(bg_font)) - 0.5 > -1.0)) return -1;
  return font_entry(bgrp(bg_font), nfonts);
}

void declare_font(int f) {
  ps_par.font_used[static_cast<std::size_t>(f)] = 1;
  char& on_page = ps_par.font_on_page[static_cast<std::size_t>(f)];
  if (on_page) return;
  const std::string& name = ps_par.fonts[static_cast<std::size_t>(f)];
  const int level = ps_dsc_level();
  if (level >= 300) {
    ps_out().print("%%%%IncludeResource: font %s\n", name.c_str());
  } else if (level >= 210) {
    ps_out().print("%%%%IncludeFont: %s\n", name.c_str());
  }
  on_page = 1;
}

}  // namespace

int ps_dsc_level() { return ps_par.dsc_level; }

int ps_font_count() {
  const int n = count_within(ps_par.n_fonts, {ps_par.fonts.size()});
  const auto size = static_cast<std::size_t>(n);
  if (ps_par.font_used.size() < size) ps_par.font_used.resize(size, 0);
  if (ps_par.font_on_page.size() < size) ps_par.font_on_page.resize(size, 0);
  return n;
}

void ps_clear_font_flags(bool used, bool on_page) {
  const auto n = static_cast<std::size_t>(ps_font_count());
  for (std::size_t i = 0; i < n; ++i) {
    if (used) ps_par.font_used[i] = 0;
    if (on_page) ps_par.font_on_page[i] = 0;
  }
}

PageDefinitions ps_page_definitions() {
  return {true, g_printer->landscape != 0 ? 1 : 0, ps.region, static_cast<long>(g_printer->rasters),
          ps.point_size};
}

namespace {

// A page drawn with other settings than the document defined so far (a
// later printgraph into an open document, or pages appended to an old
// one) defines them again for itself.
void write_page_setup(OutputFile& out) {
  const PageDefinitions now = ps_page_definitions();
  if (ps_context().defined == now) return;
  const auto& r = now.region;
  out.put("%%BeginPageSetup\n");
  out.print("/Landscape %s def\n", now.landscape != 0 ? "true" : "false");
  out.print("/Region [%g %g %g %g] def\n", static_cast<double>(r[0]), static_cast<double>(r[1]),
            static_cast<double>(r[2]), static_cast<double>(r[3]));
  out.print("/RastersPerInch %ld def\n", now.rasters);
  out.print("/PointSize %g def\n", static_cast<double>(now.point_size));
  out.put("%%EndPageSetup\n");
  ps_context().defined = now;
}

}  // namespace

void ps_begin_page() {
  PsContext& doc = ps_context();
  if (!doc.page_pending) {
    ps_emit_params(0);
    return;
  }
  OutputFile& out = doc.stream;
  ++doc.page_count;
  out.print("\n%%%%Page: %d %d\n", doc.page_count, doc.page_count);
  if (ps_dsc_level() >= 300) {
    out.print("%%%%PageOrientation: %s\n", g_printer->landscape != 0 ? "Landscape" : "Portrait");
  }
  write_page_setup(out);
  ps_clear_font_flags(false, true);
  out.put("A\n");
  ps_emit_params(1);
  doc.page_pending = 0;
}

void ps_emit_params(int all) {
  OutputFile& out = ps_out();
  bool first = true;
  for (const ParamOperator& op : kParamOperators) {
    if (!all && !run_changed(op)) continue;
    if (first) {
      ps_end_path(0);
      ps_reset_pen();
      first = false;
    }
    if (op.first == bg_font) {
      const int f = font_index(ps_font_count());
      if (f >= 0) declare_font(f);
    }
    for (int k = op.first; k < op.first + op.count; ++k) {
      current_am(k) = bgrp(k);
      out.print("%g ", static_cast<double>(bgrp(k)));
    }
    out.print("%s\n", op.name);
  }
}

void ps_end_path(int limit) {
  if (ps.pen.count <= limit) return;
  if (limit > 0) {
    ps_out().print("C %% limitcheck avoid max=%d\n", limit);
  } else if (limit == 0) {
    ps_out().put("E\n");
  }
  ps_reset_pen();
}

void ps_string(const char* bytes, int n, int room) {
  // In the page body a long string goes on over several lines: a backslash
  // before a newline continues a string literal without adding to it.
  constexpr std::size_t kBodyLine = 200;
  const std::size_t limit = room > 0 ? static_cast<std::size_t>(room) : 0;
  std::string text = "(";
  std::size_t line_start = 0;
  char piece[5];
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 32 || c >= 127) {
      piece[0] = '\\';
      piece[1] = static_cast<char>('0' + (c >> 6));
      piece[2] = static_cast<char>('0' + ((c >> 3) & 7));
      piece[3] = static_cast<char>('0' + (c & 7));
      piece[4] = '\0';
    } else if (c == '(' || c == ')' || c == '\\') {
      piece[0] = '\\';
      piece[1] = static_cast<char>(c);
      piece[2] = '\0';
    } else {
      piece[0] = static_cast<char>(c);
      piece[1] = '\0';
    }
    const std::size_t size = std::strlen(piece);
    if (limit > 0) {
      // In a comment the string is cut where the line would grow too long.
      if (text.size() + size + 1 > limit) break;
    } else if (text.size() - line_start + size > kBodyLine) {
      text += "\\\n";
      line_start = text.size();
    }
    text += piece;
  }
  text += ')';
  ps_out().put(text);
}

void ps_mark_fonts(std::string_view text) {
  const int n = ps_font_count();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n') ++j;
    if (j > i) {
      const std::string_view word = text.substr(i, j - i);
      for (int f = 0; f < n; ++f) {
        if (ps_par.fonts[static_cast<std::size_t>(f)] == word) {
          ps_par.font_used[static_cast<std::size_t>(f)] = 1;
        }
      }
    }
    i = j;
  }
}

}  // namespace vx
