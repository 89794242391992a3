// The SVG document's syntax: text escaped for XML, numbers as short as they
// go, colours as #rrggbb.  Every byte a page writes from outside the driver
// (titles, strings, font names) passes through here.
#pragma once

#include <string>
#include <string_view>

#include "printer/style.h"

#include "printer/number_text.h"

namespace vx {

// Appends the bytes as XML character data or an attribute value: markup
// characters as entities, printable ASCII as it is, the bytes 0xA0 to 0xFF
// as the Latin-1 characters they stand for (character references, so the
// file stays ASCII), and every other byte (control characters, DEL and
// 0x80 to 0x9F, which XML cannot carry or the page would show as nothing)
// left out.
void append_escaped(std::string& out, std::string_view bytes);

// Appends "#rrggbb".
void append_colour(std::string& out, Rgb c);

// The CSS font-family list, weight and style of a font name of the host's
// settings: its family (the name up to its first "-"), a well-known
// equivalent and a generic family; bold when the name says "Bold", italic
// for "Italic" or "Oblique".  Characters that are not letters, digits,
// blanks, "_" or "." leave the family name, so the list needs no escaping
// in an attribute.
struct SvgFont {
  std::string family;
  bool bold = false;
  bool italic = false;
  // The width of an average character in font sizes, for placing strings
  // whose adjustment lies between the SVG anchors.
  double average_width = 0.5;
};
SvgFont svg_font(std::string_view name);

}  // namespace vx
