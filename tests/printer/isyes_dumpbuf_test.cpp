#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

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

// Everything VX_dumpbuf writes for the given bytes.
std::string dump(const char* prefix, const std::string& bytes) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  VX_dumpbuf(fds[1], prefix, bytes.data(), static_cast<int>(bytes.size()));
  ::close(fds[1]);
  std::string out;
  char chunk[256];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<std::size_t>(n));
  ::close(fds[0]);
  return out;
}

TEST(VxDumpbuf, EscapesEverythingButPlainPrintables) {
  EXPECT_EQ(dump(nullptr, "A\n{"), "VX_dumpbuf: A{0a}{7b}\n");
  EXPECT_EQ(dump("> ", std::string("a b}\x7f\x80\xff~!", 10)), "> a{20}b{7d}{7f}{80}{ff}~!{00}\n");
  EXPECT_EQ(dump("> ", ""), "> \n");
  EXPECT_EQ(dump(nullptr, ""), "VX_dumpbuf: \n");
}

TEST(VxDumpbuf, LinesEndOnceTheyReach72Characters) {
  // Prefix of 3 and 69 plain bytes make exactly 72: that line ends, and the
  // rest goes on a new line with the prefix.
  EXPECT_EQ(dump("P: ", std::string(100, 'a')),
            "P: " + std::string(69, 'a') + "\nP: " + std::string(31, 'a') + "\n");
  // A line that reaches 72 with the last byte is followed by the prefix alone.
  EXPECT_EQ(dump("P: ", std::string(69, 'b')), "P: " + std::string(69, 'b') + "\nP: \n");
  // An escape can carry a line past 72; it is not split.
  EXPECT_EQ(dump("P: ", std::string(67, 'c') + "\t" + "d"),
            "P: " + std::string(67, 'c') + "{09}\nP: d\n");
}

TEST(VxDumpbuf, PrefixIsCutToThirtyCharacters) {
  const std::string prefix(40, 'p');
  EXPECT_EQ(dump(prefix.c_str(), "x"), std::string(30, 'p') + "x\n");
}

}  // namespace
}  // namespace vx
