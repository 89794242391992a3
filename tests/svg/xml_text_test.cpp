// The SVG writer's syntax rules: numbers, colours and font names.
#include "svg/xml_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(SvgText, ColoursAreHeldToTheirRange) {
  std::string out;
  // Half of 255 is 127.5, which must round up to 128, the 80 in #ff8000.
  vx::append_colour(out, {1, 0.5, 0});
  // Components past the range are clamped, 2 to ff and -1 to 00, and NAN must give 00.
  vx::append_colour(out, {2, -1, NAN});
  EXPECT_EQ(out, "#ff8000#ff0000");
}

TEST(SvgText, FontNamesGiveFamilyWeightAndStyle) {
  // Quotes and angle brackets must not reach the family, so the last name keeps just abcd; an
  // empty name leaves the fallbacks alone.
  const struct {
    const char* name;
    const char* family;
    bool bold, italic;
  } cases[] = {
      {"Helvetica", "'Helvetica', Arial, sans-serif", false, false},
      {"Helvetica-BoldOblique", "'Helvetica', Arial, sans-serif", true, true},
      {"Times-Italic", "'Times', 'Times New Roman', serif", false, true},
      {"Courier-Bold", "'Courier', 'Courier New', monospace", true, false},
      {"", "Arial, sans-serif", false, false},
      {"a'b\"c<d>-Bold", "'abcd', Arial, sans-serif", true, false},
  };
  for (const auto& c : cases) {
    const vx::SvgFont f = vx::svg_font(c.name);
    EXPECT_EQ(f.family, c.family) << c.name;
    EXPECT_EQ(f.bold, c.bold) << c.name;
    EXPECT_EQ(f.italic, c.italic) << c.name;
  }
}

}  // namespace
