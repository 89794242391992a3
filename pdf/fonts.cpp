// Font choice and glyph widths.  The widths are those of the published
// metrics of the standard fonts, for the printable ASCII codes of their
// built-in (standard) encoding; control codes advance by nothing and the
// codes above them take the width of the font's digits.  The slanted forms share their upright form's widths
// (exactly so for Helvetica and Courier; Times Italic is within a few
// per cent of Times Roman); Symbol is set with Times Roman's widths and
// ZapfDingbats at a uniform width, approximations that keep a string's
// placement close.
#include "pdf/fonts.h"

#include <array>
#include <cstddef>
#include <string>

namespace vx {

namespace {

// Codes 32 to 126.
using WidthRow = std::array<short, 95>;

constexpr WidthRow kHelvetica = {
    278, 278, 355, 556, 556, 889, 667, 222, 333, 333, 389, 584, 278, 333, 278, 278,   // ' '../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                 // 0..9
    278, 278, 584, 584, 584, 556, 1015,                                               // :..@
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,                  // A..M
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                  // N..Z
    278, 278, 278, 469, 556, 222,                                                     // [..`
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,                  // a..m
    556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                  // n..z
    334, 260, 334, 584};

constexpr WidthRow kHelveticaBold = {
    278, 333, 474, 556, 556, 889, 722, 278, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,
    333, 333, 584, 584, 584, 611, 975,
    722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833,
    722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611,
    333, 278, 333, 584, 556, 278,
    556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889,
    611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500,
    389, 280, 389, 584};

constexpr WidthRow kTimesRoman = {
    250, 333, 408, 500, 500, 833, 778, 333, 333, 333, 500, 564, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500,
    278, 278, 564, 564, 564, 444, 921,
    722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889,
    722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611,
    333, 278, 333, 469, 500, 333,
    444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778,
    500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444,
    480, 200, 480, 541};

constexpr WidthRow kTimesBold = {
    250, 333, 555, 500, 500, 1000, 833, 333, 333, 333, 500, 570, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500,
    333, 333, 570, 570, 570, 500, 930,
    722, 667, 722, 722, 667, 611, 778, 778, 389, 500, 778, 667, 944,
    722, 778, 611, 778, 722, 556, 667, 722, 722, 1000, 722, 722, 667,
    333, 278, 333, 581, 500, 333,
    500, 556, 444, 556, 444, 333, 500, 556, 278, 333, 556, 278, 833,
    556, 500, 556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444,
    394, 220, 394, 520};

constexpr int kCourierWidth = 600;
constexpr int kDingbatWidth = 788;

struct FontFacts {
  std::string_view name;
  const WidthRow* widths;  // null: every glyph kCourierWidth or kDingbatWidth wide
  int uniform;
};

constexpr std::array<FontFacts, kStandardFonts> kFonts = {{
    {"Helvetica", &kHelvetica, 0},
    {"Helvetica-Bold", &kHelveticaBold, 0},
    {"Helvetica-Oblique", &kHelvetica, 0},
    {"Helvetica-BoldOblique", &kHelveticaBold, 0},
    {"Times-Roman", &kTimesRoman, 0},
    {"Times-Bold", &kTimesBold, 0},
    {"Times-Italic", &kTimesRoman, 0},
    {"Times-BoldItalic", &kTimesBold, 0},
    {"Courier", nullptr, kCourierWidth},
    {"Courier-Bold", nullptr, kCourierWidth},
    {"Courier-Oblique", nullptr, kCourierWidth},
    {"Courier-BoldOblique", nullptr, kCourierWidth},
    {"Symbol", &kTimesRoman, 0},
    {"ZapfDingbats", nullptr, kDingbatWidth},
}};

const FontFacts& facts(StandardFont f) { return kFonts[static_cast<std::size_t>(f)]; }

bool has_word(std::string_view name, std::string_view word) {
  // Case is ignored: "helvetica-bold" is meant as much as "Helvetica-Bold".
  if (word.size() > name.size()) return false;
  for (std::size_t i = 0; i + word.size() <= name.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      same = lower(name[i + k]) == lower(word[k]);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

StandardFont standard_font(std::string_view name) {
  for (std::size_t i = 0; i < kFonts.size(); ++i) {
    if (kFonts[i].name == name) return static_cast<StandardFont>(i);
  }
  if (has_word(name, "Dingbat")) return StandardFont::ZapfDingbats;
  if (has_word(name, "Symbol")) return StandardFont::Symbol;
  const bool bold = has_word(name, "Bold");
  const bool slanted = has_word(name, "Italic") || has_word(name, "Oblique");
  int family = 0;  // Helvetica
  if (has_word(name, "Times") || has_word(name, "Roman") || has_word(name, "Serif")) family = 4;
  if (has_word(name, "Courier") || has_word(name, "Mono")) family = 8;
  // "Sans" names a sans-serif face even beside "Serif" ("DejaVu Sans Serif").
  if (family == 4 && has_word(name, "Sans")) family = 0;
  return static_cast<StandardFont>(family + (bold ? 1 : 0) + (slanted ? 2 : 0));
}

std::string_view base_font_name(StandardFont f) { return facts(f).name; }

int glyph_width(StandardFont f, unsigned char c) {
  // Control codes are undefined glyphs, which advance by nothing.
  if (c < 32) return 0;
  const FontFacts& font = facts(f);
  if (font.widths == nullptr) return font.uniform;
  if (c > 126) return (*font.widths)['0' - 32];
  return (*font.widths)[static_cast<std::size_t>(c - 32)];
}

long string_width(StandardFont f, std::string_view text) {
  long w = 0;
  for (const char c : text) w += glyph_width(f, static_cast<unsigned char>(c));
  return w;
}

}  // namespace vx
