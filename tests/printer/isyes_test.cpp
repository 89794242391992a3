/*
 * Checks that VX_isyes answers 1 for whole yes words in any letter case and 0 for near misses,
 * surrounding blanks, the empty string and null.
 */
#include <gtest/gtest.h>

#include "printer/printer.h"

namespace vx {
namespace {

TEST(VxIsyes, YesWordsInAnyCase) {
  for (const char* s : {"y", "Y", "t", "T", "1", "yes", "YES", "On", "on", "TRUE", "tRuE"}) {
    EXPECT_EQ(VX_isyes(s), 1) << s;
  }
  for (const char* s : {"yess", "", "ye", "n", "no", "off", "0", "2", "true ", " yes", "onn",
                        "trueXXXXXXXXXXX", "yes\n"}) {
    EXPECT_EQ(VX_isyes(s), 0) << s;
  }
  EXPECT_EQ(VX_isyes(nullptr), 0);
}

}  // namespace
}  // namespace vx
