/*
 * Turns strings, colours and font names into text that can stand in XML content or a quoted
 * attribute. The append functions add to the caller's string and keep no state, so an element can
 * be built piece by piece; svg_font returns a family list with flags and a width estimate.
 */
#include "svg/xml_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx {

void append_escaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Each continue goes on to the next byte of the loop, so the raw character does not follow its
    // entity.
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      default: break;
    }
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c >= 0xa0) {
      // Latin-1 bytes equal their Unicode code points: 0xE9 becomes "&#xE9;".
      out += "&#x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
      out += ';';
    }
  }
}

void append_colour(std::string& out, Rgb c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (const double v : {c.r, c.g, c.b}) {
    // NaN counts as 0 and the rest is held to 0 to 1, keeping the table indices in range; 0.5
    // gives 128, "80".
    const double held = std::isnan(v) ? 0 : std::fmin(1, std::fmax(0, v));
    const int level = static_cast<int>(std::lround(held * 255));
    out += kHex[level >> 4];
    out += kHex[level & 0xf];
  }
}

namespace {

bool has_word(std::string_view name, std::string_view word) {
  return name.find(word) != std::string_view::npos;
}

}  // namespace

SvgFont svg_font(std::string_view name) {
  SvgFont font;
  std::string_view family = name.substr(0, name.find('-'));
  std::string clean;
  for (const char c : family) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '_' || c == '.';
    if (keep) clean += c;
  }
  // "Helvetica-BoldOblique" leaves "-BoldOblique" here; a name without "-" leaves nothing, so it
  // is neither bold nor italic.
  const std::string_view style = name.substr(family.size());
  font.bold = has_word(style, "Bold");
  font.italic = has_word(style, "Italic") || has_word(style, "Oblique");
  std::string_view generic = "Arial, sans-serif";
  if (clean == "Times" || clean == "NewCenturySchlbk" || clean == "Palatino" || clean == "Bookman") {
    generic = "'Times New Roman', serif";
    font.average_width = 0.45;
  } else if (clean == "Courier") {
    generic = "'Courier New', monospace";
    font.average_width = 0.6;  // every character
  } else if (clean == "Symbol") {
    generic = "serif";
  }
  if (!clean.empty()) {
    font.family = "'" + clean + "', ";
  }
  font.family += generic;
  return font;
}

}  // namespace vx
