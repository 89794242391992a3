#include "svg/xml_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx {

void append_escaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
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
      out += "&#x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
      out += ';';
    }
  }
}

void append_int(std::string& out, long v) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  out.append(text, end);
}

void append_real(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  // Four decimals, rounded half away from zero, in integers so that the
  // text does not depend on the locale.
  const double scaled = std::round(std::fabs(v) * 1e4);
  if (scaled >= 9e18) {
    // Past the integers: in exponent form (the C locale's point).
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%.10g", v);
    out.append(text, static_cast<std::size_t>(n));
    return;
  }
  auto units = static_cast<long long>(scaled);
  if (units != 0 && v < 0) out += '-';
  append_int(out, static_cast<long>(units / 10000));
  long long frac = units % 10000;
  if (frac == 0) return;
  char digits[5] = {'0', '0', '0', '0', '\0'};
  for (int i = 3; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  int len = 4;
  while (digits[len - 1] == '0') --len;
  out += '.';
  out.append(digits, static_cast<std::size_t>(len));
}

void append_colour(std::string& out, Rgb c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (const double v : {c.r, c.g, c.b}) {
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
