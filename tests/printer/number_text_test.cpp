// Numbers in page text: short, always digits, whatever the value.
#include "printer/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(NumberText, DecimalsAreShortAndAlwaysNumbers) {
  // At most four decimals are kept and trailing zeros are dropped: 2.99999 becomes 3, and -0.00004
  // becomes 0 without a minus sign. NaN and infinity become 0, and 1e20 is held to
  // 900000000000000.
  const struct {
    double v;
    const char* text;
  } cases[] = {{12, "12"},        {0.5, "0.5"},       {-3.25, "-3.25"},
               {1.23456, "1.2346"}, {-0.00004, "0"},  {2.99999, "3"},
               {0.00005, "0.0001"}, {NAN, "0"},       {INFINITY, "0"},
               {1e20, "900000000000000"}, {-1e20, "-900000000000000"}};
  for (const auto& c : cases) {
    std::string out;
    vx::append_decimal(out, c.v);
    EXPECT_EQ(out, c.text) << c.v;
  }
  std::string out;
  // The lowest 64-bit value is written as a subtraction because its magnitude does not fit a long
  // long.
  vx::append_integer(out, -9223372036854775807LL - 1);
  EXPECT_EQ(out, "-9223372036854775808");
}

}  // namespace
