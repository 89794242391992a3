#include <gtest/gtest.h>

#include "printer/printer.h"

namespace vx {
namespace {

constexpr double kMm = 25.4;

struct SizeCase {
  const char* name;
  float width;
  float height;
};

float mm(double v) { return static_cast<float>(v / kMm); }

TEST(PaperToInches, EveryNamedSize) {
  const SizeCase cases[] = {
      {"A", 8.5f, 11.0f},
      {"letter", 8.5f, 11.0f},
      {"LeTtEr", 8.5f, 11.0f},
      {"b", 11.0f, 17.0f},
      {"ledger", 11.0f, 17.0f},
      {"C", 17.0f, 22.0f},
      {"D", 22.0f, 34.0f},
      {"E", 34.0f, 44.0f},
      {"F", 28.0f, 40.0f},
      {"e1", 44.0f, 68.0f},
      {"DL", mm(110), mm(220)},
      {"dl", mm(110), mm(220)},
      {"A0", mm(841), mm(1189)},
      {"A1", mm(594), mm(841)},
      {"A2", mm(420), mm(594)},
      {"A3", mm(297), mm(420)},
      {"a4", mm(210), mm(297)},
      {"A5", mm(148), mm(210)},
      {"A6", mm(105), mm(148)},
      {"A7", mm(74), mm(105)},
      {"A8", mm(52), mm(74)},
      {"A9", mm(37), mm(52)},
      {"A10", mm(26), mm(37)},
      {"B0", mm(1000), mm(1414)},
      {"B1", mm(707), mm(1000)},
      {"B2", mm(500), mm(707)},
      {"B3", mm(353), mm(500)},
      {"B4", mm(250), mm(353)},
      {"b5", mm(176), mm(250)},
      {"B6", mm(125), mm(176)},
      {"B7", mm(88), mm(125)},
      {"B8", mm(62), mm(88)},
      {"B9", mm(44), mm(62)},
      {"b10", mm(31), mm(44)},
      {"C0", 36.0f, 51.2f},
      {"C1", 25.6f, 36.0f},
      {"C2", 18.0f, 25.6f},
      {"C3", 12.8f, 18.0f},
      {"C4", 9.0f, 12.8f},
      {"C5", 6.4f, 9.0f},
      {"C6", 4.5f, 6.4f},
      {"c7", 3.2f, 4.5f},
      {"legal", 8.5f, 14.0f},
      {"Executive", 7.25f, 10.5f},
      {"monarch", 3.875f, 7.5f},
      {"com10", 4.125f, 9.5f},
      {"Commercial10", 4.125f, 9.5f},
      {"COM-10", 4.125f, 9.5f},
      {"commercial 10", 4.125f, 9.5f},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    float width = -7.0f;
    float height = -7.0f;
    ASSERT_EQ(paper_to_inches(c.name, width, height), 1);
    EXPECT_FLOAT_EQ(width, c.width);
    EXPECT_FLOAT_EQ(height, c.height);
  }
}

TEST(PaperToInches, UnknownNamesLeaveTheResultsAlone) {
  // "Aa" is not the tenth A size: only the digits 10 are spelt that way.
  for (const char* name : {"C8", "G", "AA", "Aa", "A11", "E2", "", "LETTERS", "com 10",
                           "COMMERCIAL-10", "tabloid", "A4 "}) {
    SCOPED_TRACE(name);
    float width = -7.0f;
    float height = -8.0f;
    EXPECT_EQ(paper_to_inches(name, width, height), 0);
    EXPECT_EQ(width, -7.0f);
    EXPECT_EQ(height, -8.0f);
  }
}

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
  for (const int code : {4, 0, -1, 25, 27, 82, 1000}) {
    SCOPED_TRACE(code);
    char name[kPaperNameSize] = "untouched";
    EXPECT_EQ(ljcode_to_paper(code, name), 0);
    EXPECT_STREQ(name, "untouched");
  }
}

}  // namespace
}  // namespace vx
