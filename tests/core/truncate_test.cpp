/*
 * Checks that trunc_to_int drops the fraction toward zero, gives the nearer int limit for values
 * beyond the range, and gives INT_MIN for NaN of either sign, first in float and then in double.
 */
#include "core/truncate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace vx {
namespace {

TEST(TruncToInt, TowardZeroWithTheIntRangeEndsForEverythingElse) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float v;
    int expected;
  };
  const Case cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {2.9f, 2},
      {-2.9f, -2},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {2147483648.0f, INT_MAX},
      {-2147483648.0f, INT_MIN},
      {-2147483904.0f, INT_MIN},
      {3e38f, INT_MAX},
      {kInf, INT_MAX},
      {-kInf, INT_MIN},
      {std::nanf(""), INT_MIN},
      {-std::nanf(""), INT_MIN},
  };
  // One line serves the whole table, so the streamed value tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(trunc_to_int(c.v), c.expected) << c.v;
  // In double the values just inside the range keep their integer part.
  EXPECT_EQ(trunc_to_int(2147483647.9), INT_MAX);
  EXPECT_EQ(trunc_to_int(-2147483648.5), INT_MIN);
  // Rounded to float this would be -2147483648 and give INT_MIN, so it passes only if the double
  // keeps its precision.
  EXPECT_EQ(trunc_to_int(-2147483647.9), -2147483647);
  // 2^31 is one past INT_MAX, where a plain cast to int would be undefined.
  EXPECT_EQ(trunc_to_int(2147483648.0), INT_MAX);
  EXPECT_EQ(trunc_to_int(-2147483649.0), INT_MIN);
  EXPECT_EQ(trunc_to_int(1e300), INT_MAX);
  EXPECT_EQ(trunc_to_int(-std::numeric_limits<double>::infinity()), INT_MIN);
  EXPECT_EQ(trunc_to_int(std::nan("")), INT_MIN);
}

}  // namespace
}  // namespace vx
