// The standard font a host's font name comes to, and the widths a string
// is adjusted by.
#include <gtest/gtest.h>

#include <string>

#include "pdf/fonts.h"

namespace {

using vx::StandardFont;

TEST(PdfFonts, ANameOutsideTheStandardOnesFallsBackByItsWords) {
  struct Case {
    const char* name;
    StandardFont font;
  };
  const Case cases[] = {
      {"Helvetica", StandardFont::Helvetica},
      {"Times-BoldItalic", StandardFont::TimesBoldItalic},
      {"Courier-Oblique", StandardFont::CourierOblique},
      {"Symbol", StandardFont::Symbol},
      {"ZapfDingbats", StandardFont::ZapfDingbats},
      {"NewCenturySchlbk-Roman", StandardFont::TimesRoman},
      {"Palatino-BoldItalic", StandardFont::HelveticaBoldOblique},
      {"times-bold", StandardFont::TimesBold},
      {"DejaVu Sans Mono Bold", StandardFont::CourierBold},
      {"Liberation Serif Italic", StandardFont::TimesItalic},
      {"DejaVu Sans Serif", StandardFont::Helvetica},
      {"AvantGarde-DemiOblique", StandardFont::HelveticaOblique},
      {"ITC Zapf Dingbats", StandardFont::ZapfDingbats},
      {"", StandardFont::Helvetica},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vx::standard_font(c.name), c.font) << c.name;
  }
  // Every standard font is found under its own name.
  for (int f = 0; f < vx::kStandardFonts; ++f) {
    const auto font = static_cast<StandardFont>(f);
    EXPECT_EQ(vx::standard_font(vx::base_font_name(font)), font) << vx::base_font_name(font);
  }
}

TEST(PdfFonts, StringWidthsFollowTheFontsMetrics) {
  // Courier is fixed; Helvetica's "i" is narrower than its "W"; control
  // codes (a NUL of a string) advance by nothing.
  EXPECT_EQ(vx::string_width(StandardFont::CourierBold, "iW!"), 1800);
  EXPECT_LT(vx::glyph_width(StandardFont::Helvetica, 'i'), vx::glyph_width(StandardFont::Helvetica, 'W'));
  EXPECT_EQ(vx::string_width(StandardFont::Helvetica, std::string("ab\0c", 4)),
            vx::string_width(StandardFont::Helvetica, "abc"));
  EXPECT_GT(vx::string_width(StandardFont::HelveticaBold, "Plot"),
            vx::string_width(StandardFont::Helvetica, "Plot"));
}

}  // namespace
