// The look of a printed page: the colour each colour number, image index and
// background stands for, the dash pattern of each line type, the width of
// lines and of dots, the font of each font number and its size.  A back-end
// that writes the host's prolog leaves these to the prolog's procedures,
// which compute exactly what is written here; a back-end without a prolog
// draws with the values these routines give.  Lengths are in inches and font
// sizes in points; a back-end scales them to its own units.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

// A colour as the page shows it: red, green and blue from 0 to 1.
struct Rgb {
  double r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{1, 1, 1};

// The grey a colour prints as where the page has no colour.
double grey_of(Rgb c);

// What the components of one table entry stand for: one a grey level, three
// red, green and blue, four cyan, magenta, yellow and black (each of red,
// green and blue is 1 - (its complement + black), not below 0); any other
// number the first as a grey level, none black.  The result is held to 0..1.
Rgb entry_colour(std::span<const float> components);

// A colour table as the host sends it: n colours of m components each, all
// first components first (component k of colour i at i + k*n).  It holds
// only the colours its values give whole; a component that lies past the
// values reads 0.
struct ColourTable {
  std::span<const float> values;
  int n = 0;
  int m = 0;

  int size() const;
  float component(int i, int k) const;
  // Colour i, from 0.
  Rgb colour(int i) const;
};

// Entry number of a table of size entries: number 1 is the first, and the
// numbers wrap around in both directions (0 is the last, size + 1 the
// first).  size must be positive.
int wrapped_entry(double number, int size);

// The style of one page: the host's tables and fonts and the point size.
struct PageStyle {
  ColourTable graphics;        // the colour numbers of lines, fills, text and points
  ColourTable image;           // image indices 1 up
  // The background: this one colour when it has components; otherwise
  // graphics colour background_number, none when that is not positive.
  std::span<const float> background;
  bool background_given = false;
  int background_number = -1;
  bool monochrome = false;     // every colour but an image's prints as its grey
  std::span<const std::string> fonts;
  float point_size = 14.0f;    // the size of characters of expansion 1

  // Colour number c (truncated): not positive is white, an empty table
  // draws everything black.
  Rgb colour(float c) const;
  // What the figure is filled with before anything is drawn; none: nothing.
  std::optional<Rgb> background_fill() const;
  // Image index i: 0 (a missing value) is white, an index past the table
  // the last colour, and an empty table black.  Monochrome does not apply.
  Rgb image_colour(int i) const;
  // Font number f: 1 the first font, wrapping as a colour number does after
  // f - 0.5 is truncated; "Helvetica" when the host gave none.
  std::string_view font(float f) const;
  // The font size of characters of expansion cex, in points.
  double font_size(float cex) const;
};

// The page style of the host's PostScript settings with the point size of
// the page.
PageStyle host_page_style(float point_size, bool monochrome = false);

// The entry of fonts font number f stands for (see PageStyle::font); -1 when
// there are no fonts.  A number past the int range is held at its end, NaN
// taken as 0.5.
int font_entry(float f, int fonts);

// The dash pattern of line type t (truncated): alternate lengths of ink and
// gap, in inches, from the start of each path; empty for a solid line.
// Seven patterns, type 1 solid, wrapping as a colour number does.
std::span<const double> dash_pattern(float t);
inline constexpr int kDashPatterns = 7;

// The width of lines of line width w, in inches: w units of 1/150 inch, none
// below 0 (the thinnest line the device draws).
double line_width(float w);

// The radius of the dot that marks a point with plotting character "." at
// line width w, in inches: w units of 1/150 inch and 1/300 inch more.  Not
// held at 0: a line width below -0.5 gives a negative radius.
double dot_radius(float w);

// The mark of plotting character p (truncated): the character code, its low
// 8 bits; a dot when the truncated value is exactly 46.
struct PlotMark {
  unsigned char code = 0;
  bool dot = false;
};
PlotMark plot_mark(float p);

// Where a string of width w starts, and where its baseline lies, from the
// point it is placed at, along its own direction and across it: adj of its
// width back (0 starts at the point, 1 ends there), and 0.35 of the font size
// down, so that the middle of its capitals lies on the point.  A plotting
// character is centred the same way: adj 0.5.
struct TextOffset {
  double along = 0;
  double across = 0;
};
TextOffset text_offset(double width, double adj, double font_size);
inline constexpr double kBaselineDrop = 0.35;

// The point size of a page: the host's when it is above 0, else the
// character height of the device block (in device units, with its inches
// per unit) in points, scaled as the figure was when it was fitted to the
// page (its fitted height over its natural height).
float page_point_size(float host_size, float char_height_dev, float inches_per_unit,
                      float fitted_height, float natural_height);

}  // namespace vx
