/*
 * Checks the mapping between paper names and page codes in both directions. Letter case does not
 * matter and several spellings share a code, so going back from a code gives one standard
 * spelling. A name or code without a match returns 0 and leaves the caller's output as it was.
 */
#include <gtest/gtest.h>

#include "printer/printer.h"

namespace vx {
namespace {

TEST(PaperCodes, NamesToCodesAndBack) {
  struct Case {
    const char* name;
    int code;
    const char* back;
  };
  const Case cases[] = {
      {"Letter", 2, "letter"},
      {"a", 2, "letter"},
      {"A4", 26, "A4"},
      {"c5", 91, "C5"},
      {"DL", 90, "DL"},
      {"Legal", 3, "legal"},
      {"EXECUTIVE", 1, "executive"},
      {"monarch", 80, "monarch"},
      {"com10", 81, "com10"},
      {"commercial10", 81, "com10"},
      {"com-10", 81, "com10"},
      {"Commercial 10", 81, "com10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected code is -5, so the check below fails if nothing is written.
    int code = -5;
    ASSERT_EQ(paper_to_ljcode(c.name, code), 1);
    EXPECT_EQ(code, c.code);
    char name[kPaperNameSize];
    ASSERT_EQ(ljcode_to_paper(c.code, name), 1);
    EXPECT_STREQ(name, c.back);
  }
}

TEST(PaperCodes, UnknownNamesAndCodesLeaveTheResultsAlone) {
  // Sizes that have inches but no page code, and the names only the size
  // lookup rewrites.
  for (const char* name : {"b5", "A3", "A10", "ledger", "B", "E1", "C4", "", "A44", "DLX"}) {
    SCOPED_TRACE(name);
    int code = -5;
    EXPECT_EQ(paper_to_ljcode(name, code), 0);
    EXPECT_EQ(code, -5);
  }
  // Several of these sit right beside known codes, such as 25 and 27 around A4's 26.
  for (const int code : {4, 0, -1, 25, 27, 82, 1000}) {
    SCOPED_TRACE(code);
    char name[kPaperNameSize] = "untouched";
    EXPECT_EQ(ljcode_to_paper(code, name), 0);
    EXPECT_STREQ(name, "untouched");
  }
}

}  // namespace
}  // namespace vx
