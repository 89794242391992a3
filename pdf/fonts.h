// The fourteen standard fonts every PDF reader has: a font name of the
// host's settings chosen among them, and their glyph widths for setting
// text to its adjustment.
#pragma once

#include <string_view>

namespace vx {

enum class StandardFont {
  Helvetica, HelveticaBold, HelveticaOblique, HelveticaBoldOblique,
  TimesRoman, TimesBold, TimesItalic, TimesBoldItalic,
  Courier, CourierBold, CourierOblique, CourierBoldOblique,
  Symbol, ZapfDingbats,
};
inline constexpr int kStandardFonts = 14;

// The standard font of a name: itself when it is one of the fourteen;
// otherwise by its words: "Times" (or a serif family word: "Roman",
// "Serif") the Times family, "Courier" or "Mono" Courier, "Symbol" Symbol,
// "Dingbat" ZapfDingbats, anything else Helvetica, keeping "Bold" and an
// "Italic" or "Oblique" slant.
StandardFont standard_font(std::string_view name);

// The PDF base font name ("Times-BoldItalic").
std::string_view base_font_name(StandardFont f);

// The advance of one byte of the font's built-in encoding, in thousandths
// of the font size.
int glyph_width(StandardFont f, unsigned char c);

// The advance of a string, in thousandths of the font size.
long string_width(StandardFont f, std::string_view text);

}  // namespace vx
