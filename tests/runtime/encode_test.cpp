// The text-line encoder: free format, explicit widths, line output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <limits>
#include <string>
#include <vector>

#include "core/diag.h"
#include "runtime/encode.h"
#include "support/fd_capture.h"

namespace vx {
namespace {

std::string line() { return std::string(encbfc, static_cast<std::size_t>(encbfl)); }

class Encoder : public ::testing::Test {
 protected:
  void SetUp() override { encoder_reset(); }
  void TearDown() override { encoder_reset(); }
};

struct FreeCase {
  float value;
  const char* text;  // what follows the separating blank
};

TEST_F(Encoder, FreeFormatReals) {
  const FreeCase cases[] = {
      {0.0f, " 0"},  // zero takes a field of two columns
      {1.0f, "1"},
      {-1.0f, "-1"},
      {0.5f, "0.5"},
      {100.0f, "100"},
      {123.456f, "123.456"},
      {3.1415927f, "3.141593"},
      {1.0f / 3.0f, "0.3333333"},
      {2.0f / 3.0f, "0.666667"},
      {0.001f, "0.001"},
      {1e-5f, "0.00001"},
      {1.5e-5f, "1.5e-5"},
      {12345.678f, "12345.68"},
      {99999.99f, "100000"},
      {1234567.0f, "1234567"},
      {12345678.0f, "12345678"},
      {1e6f, "1e6"},
      {2.5e9f, "2.5e9"},
      {1e10f, "1e10"},
      {1e-10f, "1e-10"},
      // Further cases: signs, a fraction below one, a negative exponent form.
      {-0.5f, "-0.5"},
      {0.1f, "0.1"},
      {-1.5e-5f, "-1.5e-5"},
      {-123.456f, "-123.456"},
      {2e-3f, "0.002"},
      {-2.5e9f, "-2.5e9"},
  };
  for (const FreeCase& c : cases) {
    encoder_reset();
    enc_real(c.value);
    EXPECT_EQ(line(), std::string(" ") + c.text) << "value " << c.value;
  }
}

// Free format as the general routines compose it: a blank, then rdtfmt's
// choice for the value alone written by encf00 or ence00.
void composed_free_format(float value) {
  if (encbfl < kLineColumns) ++encbfl;  // the blank separator
  int w = 0, d = 0, form = 0;
  rdtfmt(std::span<const float>(&value, 1), 1, w, d, form);
  if (form < 0 && d == 0 && value != 0.0f) --w;
  if (form < 0) {
    encf00(value, w, d);
  } else {
    ence00(value, w, d, 0);
  }
}

TEST_F(Encoder, FreeFormatItemIsWhatTheGeneralRoutinesWrite) {
  // The free-format item has its own path; it must give the bytes of the
  // general composition: around every power of ten and its rounding points,
  // for values of random bits, of both signs, and where the line runs out.
  std::vector<float> values = {0.0f, -0.0f, 1e38f, -1e38f, std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(), 0.99999994f, 9.9999995f, 99999.99f};
  for (int e = -45; e <= 38; ++e) {
    for (double m : {1.0, 0.5, 0.95, 0.9999995, 1.0000005, 9.9999, 9.99999, 5.0, 2.5}) {
      float v = static_cast<float>(m * std::pow(10.0, e));
      for (int k = 0; k < 4; ++k) {
        values.push_back(v);
        v = std::nextafter(v, 0.0f);
      }
    }
  }
  std::mt19937 rng(3);
  std::uniform_int_distribution<std::uint32_t> bits;
  while (values.size() < 400000) {
    const float v = std::bit_cast<float>(bits(rng));
    if (std::isfinite(v) && std::fabs(v) <= 1e38f) values.push_back(v);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (float v : {values[i], -values[i]}) {
      const int start = i % 16 == 0 ? kLineColumns - static_cast<int>(i / 16 % 24) : 0;
      encoder_reset();
      encbfl = start;
      enc_real(v);
      const std::string fast(encbfc, kLineColumns);
      const int fast_end = encbfl;
      encoder_reset();
      encbfl = start;
      composed_free_format(v);
      ASSERT_EQ(fast_end, encbfl) << std::hexfloat << v << " from column " << start;
      ASSERT_EQ(fast, std::string(encbfc, kLineColumns)) << std::hexfloat << v << " from column " << start;
    }
  }
}

TEST_F(Encoder, ValuesWithoutADecimalFormUseTheCLibrarySpelling) {
  const FreeCase cases[] = {
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {3e38f, "inf"},
      {-2e38f, "-inf"},
  };
  for (const FreeCase& c : cases) {
    encoder_reset();
    enc_real(c.value);
    EXPECT_EQ(line(), std::string(" ") + c.text) << "value " << c.value;
  }
  // In an explicit width the spelling is right-justified like a number.
  encoder_reset();
  encf00(std::numeric_limits<float>::infinity(), 6, 2);
  ence00(std::numeric_limits<float>::quiet_NaN(), 5, 1, 0);
  EXPECT_EQ(line(), "   inf  nan");
  // 1e38 itself is still a number.
  encoder_reset();
  enc_real(1e38f);
  EXPECT_EQ(line(), " 1e38");
}

TEST_F(Encoder, Integers) {
  enc_int(150);
  enci00(-5, 4);
  enci00(12345, 3);
  enc_int(0);
  enc_int(std::numeric_limits<int>::min());
  EXPECT_EQ(line(), " 150  -512345 0 -2147483648");
}

TEST_F(Encoder, FixedNotationInGivenWidths) {
  encf00(3.14159f, 8, 2);
  EXPECT_EQ(line(), "    3.14");
  encoder_reset();
  encf00(0.5f, 2, 1);  // no room for the leading zero
  encf00(-0.5f, 4, 1);
  EXPECT_EQ(line(), ".5-0.5");
  encoder_reset();
  encf00(0.0f, 5, 3);  // zero: one decimal digit, the field still 5 wide
  encs00("|", 1, 0);
  EXPECT_EQ(line(), "0.0  |");
  encoder_reset();
  encf00(123456.789f, 12, 4);  // decimals past 7 significant digits stay blank
  encs00("|", 1, 0);
  EXPECT_EQ(line(), " 123456.7   |");
  encoder_reset();
  encf00(2.5f, 3, 0);  // no decimals: rounded, no point
  encf00(-7.0f, 1, 0);
  EXPECT_EQ(line(), "  3-7");
}

TEST_F(Encoder, FixedNotationAboveTwoToTheThirtieth) {
  encf00(5e9f, 12, 0);
  encs00("|", 1, 0);
  EXPECT_EQ(line(), "5000000e3   |");
  encoder_reset();
  encf00(-1.2345678e12f, 9, 1);  // longer than the field: the next item starts after 9
  encs00("|", 1, 0);
  EXPECT_EQ(line(), "-1234567e|");
}

TEST_F(Encoder, ExponentNotationInGivenWidths) {
  ence00(1234.5f, 10, 2, 0);
  encs00("|", 1, 0);
  EXPECT_EQ(line(), "  1.23e3  |");
  encoder_reset();
  ence00(9.999f, 8, 2, 0);  // rounding carries into the exponent
  encs00("|", 1, 0);
  EXPECT_EQ(line(), "1.00e1  |");
  encoder_reset();
  ence00(0.0f, 8, 3, 0);
  encs00("|", 1, 0);
  EXPECT_EQ(line(), "   0e0  |");
  encoder_reset();
  ence00(-4.5e-7f, 0, 1, 0);
  EXPECT_EQ(line(), "-4.5e-7");
  encoder_reset();
  encr00(2.5f, 9, 1, 0);  // notation 0 or above asks for the exponent form
  encr00(2.5f, 5, 1, -1);
  EXPECT_EQ(line(), "  2.5e0    2.5");
}

TEST_F(Encoder, FreeWidthWithChosenNotation) {
  // A free width and a fixed notation: the real is written in minimal width.
  encr00(2.5f, kFreeFormat, 2, -1);
  EXPECT_EQ(line(), " 2.50");
}

struct FormatCase {
  std::vector<float> values;
  int width_in;
  int width, decimals, notation;
};

TEST(Rdtfmt, ChoosesOneFormatForAllValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const FormatCase cases[] = {
      {{1.5f, -20.0f, 0.25f}, 0, 6, 2, -1},
      {{1.5f, -20.0f, 0.25f}, 4, 4, 0, -1},  // decimals given up for the width
      {{1.5f, -20.0f, 0.25f}, 10, 10, 2, -1},
      {{1e6f, 2.5f}, 0, 5, 1, 1},
      {{123.456f}, 3, 4, 0, -1},
      {{0.001f}, 3, 4, 0, 1},  // too wide for the field: exponent form
      {{nan, inf, 2.0f}, 0, 2, 0, -1},  // unwritable values take no part
      {{}, 0, 2, 0, -1},
  };
  for (const FormatCase& c : cases) {
    int width = c.width_in, decimals = -99, notation = -99;
    rdtfmt(c.values, static_cast<int>(c.values.size()), width, decimals, notation);
    EXPECT_EQ(width, c.width) << c.values.size() << " values, width " << c.width_in;
    EXPECT_EQ(decimals, c.decimals) << c.values.size() << " values, width " << c.width_in;
    EXPECT_EQ(notation, c.notation) << c.values.size() << " values, width " << c.width_in;
  }
}

TEST(Zpowrz, DecimalDecomposition) {
  struct Case {
    float value, mantissa;
    int exponent;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0},     {0.01f, 1.0f, -2},    {123.456f, 1.23456f, 2},
      {-0.5f, -5.0f, -1},  {2e-40f, 2.0f, -40},  {3e38f, 3.0f, 38},
      {1e10f, 1.0f, 10},   {9.5f, 9.5f, 0},
  };
  for (const Case& c : cases) {
    float m = 0.0f;
    int e = 0;
    zpowrz(c.value, m, e);
    EXPECT_NEAR(m, c.mantissa, 1e-4f) << c.value;
    EXPECT_EQ(e, c.exponent) << c.value;
  }
}

TEST(Zrrepz, DigitCounts) {
  struct Case {
    float value;
    int nint, ndec, nsig;
  };
  const Case cases[] = {
      {0.0f, 1, 0, 1},         {0.1f, 0, 1, 1},        {99999.99f, 6, -5, 1},
      {123.456f, 3, 3, 6},     {1.0f / 3.0f, 0, 7, 7}, {-2.5e9f, 10, -8, 2},
      {1.5e-5f, 0, 6, 2},
  };
  for (const Case& c : cases) {
    int nint = -1, ndec = -1, nsig = -1;
    zrrepz(c.value, nint, ndec, nsig);
    EXPECT_EQ(nint, c.nint) << c.value;
    EXPECT_EQ(ndec, c.ndec) << c.value;
    EXPECT_EQ(nsig, c.nsig) << c.value;
  }
}

TEST_F(Encoder, QuotedAndPlainStrings) {
  encs00("a\"b", 3, 1);
  EXPECT_EQ(line(), "\"a\\\"b\"");
  encoder_reset();
  encs00("x\\y", 3, 1);
  encs00("z", 1, 0);
  EXPECT_EQ(line(), "\"x\\\\y\"z");
}

TEST_F(Encoder, ItemsPastTheLastColumnAreCut) {
  const std::string filler(250, 'a');
  encs00(filler.data(), 250, 0);
  enc_real(123.456f);  // columns 251 to 256 take " 123.4"
  EXPECT_EQ(encbfl, kLineColumns);
  EXPECT_EQ(line(), filler + " 123.4");
  enc_int(7);
  enci00(99, 1000000);
  encs00("more", 4, 1);
  encf00(1.0f, 10, std::numeric_limits<int>::max());
  ence00(1.0f, std::numeric_limits<int>::max(), 3, 0);
  encr00(0.5f, kFreeFormat, kFreeFormat, kFreeFormat);
  EXPECT_EQ(encbfl, kLineColumns);
  EXPECT_EQ(line(), filler + " 123.4");
}

TEST_F(Encoder, HugeWidthsAndDecimalsStayInTheLine) {
  encf00(0.25f, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 1);
  EXPECT_EQ(encbfl, kLineColumns);
  encoder_reset();
  encf00(0.25f, 12, 5);
  encf00(1.5f, std::numeric_limits<int>::min(), 1);
  ence00(2.0f, std::numeric_limits<int>::min(), 0, 0);
  EXPECT_EQ(line(), "     0.25000" "1.5" "2e0");
}

class LineOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    encoder_reset();
    ASSERT_EQ(::pipe(fds_), 0);
  }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
    encoder_reset();
  }
  std::string drain() {
    ::close(fds_[1]);
    fds_[1] = -1;
    std::string s;
    char buf[512];
    ssize_t r;
    while ((r = ::read(fds_[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(r));
    return s;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(LineOutput, PrtfilWritesTheLineWithoutTrailingBlanksAndEmptiesIt) {
  prtfil(fds_[1]);  // an empty buffer: a newline only
  encs00("lines", 5, 0);
  enc_int(2);
  encs00("  ", 2, 0);
  prtfil(fds_[1]);
  EXPECT_EQ(encbfl, 0);
  EXPECT_EQ(std::string(encbfc, kLineColumns), std::string(kLineColumns, ' '));
  enc_real(0.5f);
  enc_real(0.0f);
  prtfil(fds_[1]);
  ptline(fds_[1], "ab  cd   ", 8);
  ptline(fds_[1], "abcdef", 3);
  ptline(fds_[1], "   ", 3);
  EXPECT_EQ(drain(), "\nlines 2\n 0.5  0\nab  cd\nabc\n\n");
}

}  // namespace
}  // namespace vx
