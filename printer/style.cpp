/*
 * Resolves the host's colour, font, line and mark numbers into values a back-end can draw with.
 * host_page_style gathers the settings in ps_par into a PageStyle, whose methods then look numbers
 * up, mostly through wrapped_entry. The style holds spans over the tables and fonts rather than
 * copies, so ps_par must not be reset or resized while a style is in use. The remaining routines
 * are plain arithmetic on their arguments.
 */
#include "printer/style.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/counts.h"
#include "core/truncate.h"
#include "printer/params.h"

namespace vx {

namespace {

double held(double v) { return std::clamp(v, 0.0, 1.0); }

Rgb held(Rgb c) { return {held(c.r), held(c.g), held(c.b)}; }

// A value truncated toward zero, NaN as 0; whole doubles keep every integer
// a float can hold.
double truncated(double v) { return v != v ? 0.0 : std::trunc(v); }

constexpr std::array<double, 2> kDash2{0.08, 0.04};
constexpr std::array<double, 2> kDash3{0.015, 0.03};
constexpr std::array<double, 4> kDash4{0.1, 0.03, 0.015, 0.03};
constexpr std::array<double, 2> kDash5{0.04, 0.04};
constexpr std::array<double, 2> kDash6{0.16, 0.05};
constexpr std::array<double, 6> kDash7{0.1, 0.03, 0.015, 0.03, 0.015, 0.03};
// Indexed by line type minus 1, the empty span being solid. The spans point into the arrays above,
// which therefore need static lifetime.
constexpr std::array<std::span<const double>, kDashPatterns> kDashes{
    std::span<const double>(), kDash2, kDash3, kDash4, kDash5, kDash6, kDash7,
};

}  // namespace

double grey_of(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

Rgb entry_colour(std::span<const float> components) {
  const auto at = [&](std::size_t k) { return static_cast<double>(components[k]); };
  switch (components.size()) {
    case 0:
      return kBlack;
    case 3:
      return held(Rgb{at(0), at(1), at(2)});
    case 4: {
      // Ink 0.2 with black 0.3 gives 0.5; sums above 1 go negative and are held at 0.
      const auto from_ink = [&](double ink) { return 1.0 - (ink + at(3)); };
      return held(Rgb{from_ink(at(0)), from_ink(at(1)), from_ink(at(2))});
    }
    default:
      return held(Rgb{at(0), at(0), at(0)});
  }
}

int ColourTable::size() const {
  if (n <= 0 || m <= 0) return 0;
  // Rounds down to whole colours: 10 values with m = 3 give 3, even if n says 5.
  const std::size_t whole = values.size() / static_cast<std::size_t>(m);
  return static_cast<std::size_t>(n) < whole ? n : static_cast<int>(whole);
}

float ColourTable::component(int i, int k) const {
  // With n = 4, component 2 of colour 1 is at 1 + 2 * 4 = 9.
  const long at = static_cast<long>(i) + static_cast<long>(k) * n;
  return at >= 0 && static_cast<std::size_t>(at) < values.size()
             ? values[static_cast<std::size_t>(at)]
             : 0.0f;
}

// m must be positive; both callers first check that size() is not 0, which ensures it.
Rgb ColourTable::colour(int i) const {
  std::array<float, 4> parts{};
  const int count = std::min(m, 4);
  for (int k = 0; k < count; ++k) parts[static_cast<std::size_t>(k)] = component(i, k);
  // Five components or more stand for a grey level, as one does.
  return entry_colour(std::span<const float>(parts.data(), static_cast<std::size_t>(m > 4 ? 1 : count)));
}

int wrapped_entry(double number, int size) {
  // fmod keeps the sign of its first operand, hence the correction below. With size 7, number 8
  // gives 0, and number 0 gives -1, then 6.
  double r = std::fmod(truncated(number) - 1.0, static_cast<double>(size));
  if (r < 0) r += size;
  return static_cast<int>(r);
}

namespace {

Rgb printed(const PageStyle& style, Rgb c) {
  if (!style.monochrome) return c;
  const double grey = grey_of(c);
  return {grey, grey, grey};
}

// Colour number c, in double so that every int the host gives keeps its place.
Rgb numbered_colour(const PageStyle& style, double c) {
  const int colours = style.graphics.size();
  // Tested before the sign of c, so an empty table gives black even for number 0, and
  // wrapped_entry never gets size 0.
  if (colours == 0) return kBlack;
  if (!(truncated(c) > 0)) return kWhite;
  return printed(style, style.graphics.colour(wrapped_entry(c, colours)));
}

}  // namespace

Rgb PageStyle::colour(float c) const { return numbered_colour(*this, c); }

std::optional<Rgb> PageStyle::background_fill() const {
  if (background_given) return printed(*this, entry_colour(background));
  // An empty table means no fill here, where numbered_colour would have answered black.
  if (background_number <= 0 || graphics.size() == 0) return std::nullopt;
  return numbered_colour(*this, background_number);
}

Rgb PageStyle::image_colour(int i) const {
  if (i <= 0) return kWhite;
  const int colours = image.size();
  if (colours == 0) return kBlack;
  // Indices count from 1: index 300 in a table of 256 reads entry 255.
  return image.colour(std::min(i, colours) - 1);
}

int font_entry(float f, int fonts) {
  if (fonts <= 0) return -1;
  // The whole number below f - 0.5, plus 1: font 1 for 0.5 up to 1.5.
  const double below = trunc_or_zero(static_cast<double>(f) - 0.5);
  // The 1 added here cancels the one wrapped_entry subtracts: 1.5 gives below = 1 and entry 1, the
  // second font.
  return wrapped_entry(below + 1.0, fonts);
}

std::string_view PageStyle::font(float f) const {
  const int entry = font_entry(f, static_cast<int>(fonts.size()));
  return entry < 0 ? std::string_view("Helvetica") : std::string_view(fonts[static_cast<std::size_t>(entry)]);
}

double PageStyle::font_size(float cex) const {
  return static_cast<double>(point_size) * static_cast<double>(cex);
}

PageStyle host_page_style(float point_size, bool monochrome) {
  PageStyle style;
  style.graphics = {ps_par.gcolors, ps_par.n_gcolors, ps_par.gcolor_size};
  style.image = {ps_par.icolors, ps_par.n_icolors, ps_par.icolor_size};
  style.background_given = ps_par.bcolor_size > 0;
  if (style.background_given) {
    // The stated size may exceed what bcolor holds, and first() requires a count within the span.
    const auto given = std::min(static_cast<std::size_t>(ps_par.bcolor_size), ps_par.bcolor.size());
    style.background = std::span<const float>(ps_par.bcolor).first(given);
  }
  style.background_number = ps_par.back_col;
  style.monochrome = monochrome;
  style.fonts = std::span<const std::string>(ps_par.fonts).first(
      static_cast<std::size_t>(count_within(ps_par.n_fonts, {ps_par.fonts.size()})));
  style.point_size = point_size;
  return style;
}

// Type 9 wraps to index 1, the same pattern as type 2.
std::span<const double> dash_pattern(float t) {
  return kDashes[static_cast<std::size_t>(wrapped_entry(t, kDashPatterns))];
}

double line_width(float w) { return std::max(0.0, static_cast<double>(w) / 150.0); }

// Width 1 gives 1/150 + 1/300 = 0.01 inch.
double dot_radius(float w) { return static_cast<double>(w) / 150.0 + 1.0 / 300.0; }

PlotMark plot_mark(float p) {
  const double t = truncated(p);
  const double low = std::fmod(t, 256.0);
  // The dot test uses the full value: 302 has code 46 but is not a dot. A negative remainder is
  // shifted up, so -1 becomes 255.
  return {static_cast<unsigned char>(static_cast<int>(low < 0 ? low + 256.0 : low)), t == 46.0};
}

TextOffset text_offset(double width, double adj, double font_size) {
  return {-adj * width, -kBaselineDrop * font_size};
}

float page_point_size(float host_size, float char_height_dev, float inches_per_unit,
                      float fitted_height, float natural_height) {
  if (host_size > 0) return host_size;
  // 72 points make an inch: 10 units of 0.01 inch are 7.2 points, or 3.6 once fitted at half
  // height. natural_height must not be 0 when this line is reached.
  return char_height_dev * inches_per_unit * 72 * (fitted_height / natural_height);
}

}  // namespace vx
