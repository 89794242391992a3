#include <gtest/gtest.h>

#include <string>

#include "host/client/shown.h"

namespace {

// Nothing a terminal obeys survives: C0 controls, DEL and C1 controls
// (raw or as UTF-8) are written as escapes; UTF-8 text is kept.
TEST(ShownBytes, ControlsAreEscapedAndTextIsKept) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text, 1.5e-5", "plain text, 1.5e-5"},
      {"\x1b]52;c;aGk=\x07", "\\033]52;c;aGk=\\007"},  // OSC 52 ended by BEL
      {"a\nb\tc\\d", "a\\nb\\tc\\\\d"},
      {std::string("\0\x7f", 2), "\\000\\177"},
      {"\x9b" "2J", "\\2332J"},        // CSI as one 8-bit byte
      {"\xc2\x9d" "0;x", "\\302\\2350;x"},  // OSC as a UTF-8 character
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xc3", "\\303"},                          // cut character
      {"\xc0\xaf \xed\xa0\x80 \xff", "\\300\\257 \\355\\240\\200 \\377"},  // overlong, surrogate, never valid
  };
  for (const Case& c : cases) EXPECT_EQ(vxhost::shown_bytes(c.in), c.out) << c.out;
}

TEST(ShownBytes, ALimitCutsTheBytesShown) {
  EXPECT_EQ(vxhost::shown_bytes("abcdef", 4), "abcd...");
  EXPECT_EQ(vxhost::shown_bytes("abcd", 4), "abcd");
  EXPECT_EQ(vxhost::shown_bytes("\x1b\x1b\x1b", 2), "\\033\\033...");
  EXPECT_EQ(vxhost::shown_bytes(std::string(100000, 'x'), 0).size(), 100000u);
}

}  // namespace
