// Descriptor wrappers, line input and field decoding.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/diag.h"
#include "runtime/encode.h"
#include "runtime/fileio.h"
#include "support/driver_fixture.h"
#include "support/fd_capture.h"

namespace vx {
namespace {

// A pipe holding the given input, already at its end; closes itself.
class Input {
 public:
  // The whole text goes into the pipe before anyone reads it, so it must fit the pipe's capacity
  // or the write would block. Closing the write end lets a reader meet end of input after the last
  // byte.
  explicit Input(const std::string& text) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    if (::write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("write");
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Input() { ::close(fd_); }
  // The destructor closes the descriptor, so a copy would close the same number twice.
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Decoding from a unit, in the given mode, starting with no line read.
void start_decoding(int unit, int strict) {
  // The decoder's line and state are globals that outlive a test. Resetting them first keeps a
  // pending error or an end status from leaking into the next case.
  decbfc[0] = '\0';
  decbfl = DecodeState{};
  decbfl.unit = unit;
  decbfl.strict = strict;
}

TEST(Gtline, LinesEmptyLinesAndEndOfInput) {
  Input in("n\n\nlast");
  char buf[16];
  int status = 99;
  gtline(in.fd(), buf, status);
  EXPECT_EQ(status, 1);
  // Two bytes are compared so that the terminating NUL is checked along with the "n".
  EXPECT_EQ(std::memcmp(buf, "n", 2), 0);
  gtline(in.fd(), buf, status);
  // An empty line gives 0, which keeps it apart from the -1 of ended input.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buf[0], '\0');
  gtline(in.fd(), buf, status);  // end of input ends a line too
  EXPECT_EQ(status, 4);
  EXPECT_STREQ(buf, "last");
  gtline(in.fd(), buf, status);
  EXPECT_EQ(status, -1);
}

TEST(Gtline, LongLinesAreCutAtTheBufferAndTheRestDropped) {
  const std::string longline(700, 'x');
  Input in(longline + "\nnext\n");
  int status = 0;
  gtline(in.fd(), decbfc, status);
  // One column is kept for the terminating NUL.
  EXPECT_EQ(status, kDecodeColumns - 1);
  EXPECT_EQ(std::string(decbfc), std::string(kDecodeColumns - 1, 'x'));
  gtline(in.fd(), decbfc, status);
  EXPECT_EQ(status, 4);
  EXPECT_STREQ(decbfc, "next");

  // From a later position there is less room; outside the buffer none.
  Input in2("abcdefgh\nzz\n");
  char small[6] = {'-', '-', '-', '-', '-', '-'};
  // The position counts from 1: position 3 stores from small[2], which leaves four bytes, three
  // characters and the NUL. So "abcdefgh" is cut to "abc" and the two leading dashes stay.
  gtlin2(in2.fd(), small, 3, status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(std::string(small, 6), std::string("--abc\0", 6));
  // Position 7 lies past the six bytes, so nothing is stored and the length is 0.
  gtlin2(in2.fd(), small, 7, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(small, 6), std::string("--abc\0", 6));
}

// A read error is reported and ends the line as end of input does; the
// process goes on.
TEST(Gtline, AReadErrorIsReportedAndCountsAsEndOfInput) {
  // The buffer starts non-empty, so the check for an empty string shows that the failed read wrote
  // the terminator.
  char buf[8] = "x";
  int status = 0;
  ::testing::internal::CaptureStderr();
  gtline(-1, buf, status);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error reading input (descriptor -1): Bad file descriptor\n");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(buf[0], '\0');
}

struct StringCase {
  const char* input;
  std::string decoded;
};

// Leading blanks and a comma are skipped and a plain field ends at the next blank. A quoted field
// ends at the same kind of quote that opened it; a doubled quote is no escape, so 'it''s' yields
// "it".
TEST(Decs00, DecodesPlainAndQuotedFields) {
  const StringCase cases[] = {
      {"no\n", "no"},
      {"  ,yes please\n", "yes"},
      {"\"a\\\"b\"\n", "a\"b"},
      {"'it''s'\n", "it"},
      {"'say \"hi\"'\n", "say \"hi\""},
      {"\"x\\ny\\\\\"\n", "x\ny\\"},
      {"\"two\nlines\"\n", "two\nlines"},     // a line break inside the quotes
      {"\"joined\\\nhere\"\n", "joinedhere"},  // a backslash at the line's end
  };
  for (const StringCase& c : cases) {
    Input in(c.input);
    start_decoding(in.fd(), 1);
    char out[64];
    decs00(1, out, sizeof out);
    EXPECT_EQ(std::string(out), c.decoded) << c.input;
  }
}

TEST(Decs00, FlagZeroCopiesNCharactersAndPadsWithBlanks) {
  Input in("no x\n");
  start_decoding(in.fd(), 1);
  char one = '?';
  // The field "no" is cut to one character and its rest is dropped: the next call yields "x", not
  // "o".
  decs00(0, &one, 1);
  EXPECT_EQ(one, 'n');
  char four[4] = {'?', '?', '?', '?'};
  decs00(0, four, 4);
  EXPECT_EQ(std::string(four, 4), "x   ");
}

TEST(Decs00, QuotedStringsKeepAtMost256Characters) {
  const std::string body(300, 'q');
  Input in("\"" + body + "\" tail\n");
  start_decoding(in.fd(), 1);
  std::vector<char> out(400, '#');
  decs00(0, out.data(), 400);
  EXPECT_EQ(std::string(out.data(), 256), std::string(256, 'q'));
  // Of the 300 characters 256 are kept, so the blank padding begins at index 256 although the area
  // has room for all of them.
  EXPECT_EQ(out[256], ' ');
  char rest[4];
  decs00(0, rest, 4);  // decoding goes on after the closing quote
  EXPECT_EQ(std::string(rest, 4), "tail");
}

TEST(Decs00, LenientEndOfInputIsQuiet) {
  start_decoding(-1, 0);
  // Status -1 marks the input as already ended. The empty capture below also shows that no failed
  // read of descriptor -1 was reported.
  decbfl.status = -1;
  char answer = '?';
  vxtest::FdCapture err(2);
  decs00(0, &answer, 1);
  EXPECT_EQ(decbfl.status, -1);
  EXPECT_EQ(answer, ' ');
  EXPECT_EQ(err.text(), "");
}

TEST(Decs00, TooLongForTheReceivingArea) {
  Input in("abcdef\n");
  start_decoding(in.fd(), 1);
  vxtest::ReplyCapture reply;
  vxtest::FdCapture err(2);
  char out[4];
  EXPECT_THROW(decs00(1, out, 4), RequestExit);
  EXPECT_EQ(err.text(), "Error: Decoded string too long for receiving area\n");
  EXPECT_EQ(reply.text(), "A");
}

TEST(DecodingErrors, StrictEndOfInputReportsAndAborts) {
  Input in("  one\n");
  start_decoding(in.fd(), 1);
  char out[8];
  decs00(1, out, 8);
  EXPECT_STREQ(out, "one");
  vxtest::ReplyCapture reply;
  vxtest::FdCapture err(2);
  // The first call used up the only line, so this one meets the end of input. The line shown in
  // the report is then empty, with the marker in column 1.
  EXPECT_THROW(decs00(1, out, 8), RequestExit);
  EXPECT_EQ(err.text(), "Error in decoding: Unexpected end of file or string; Last line:\n\n^\n");
  EXPECT_EQ(reply.text(), "A");
}

TEST(DecodingErrors, MarkerUnderTheFieldAndAPendingError) {
  Input in("a  bad1 c\n");
  start_decoding(in.fd(), 0);
  char field[8];
  decs00(1, field, 8);
  decs00(1, field, 8);  // the field "bad1", columns 4 to 7
  decoding_error("Bad number");
  EXPECT_EQ(decbfl.error_pending, 1);  // lenient: only remembered
  // Strict mode makes the next decs00 call report the remembered error instead of decoding.
  // Reporting also clears it, so the call after that can read "c".
  decbfl.strict = 1;
  vxtest::ReplyCapture reply;
  vxtest::FdCapture err(2);
  EXPECT_THROW(decs00(1, field, 8), RequestExit);
  EXPECT_EQ(err.text(), "Failed to clear previous error\na  bad1 c\n   ^..^\n");
  EXPECT_EQ(decbfl.error_pending, 0);

  // A fresh error names its message; a one-character field gets one "^".
  decs00(1, field, 8);
  EXPECT_THROW(decoding_error("Bad number"), RequestExit);
  // The capture accumulates, so the first report is expected again ahead of the new one. The field
  // "c" is in column 9, hence eight blanks before the marker.
  EXPECT_EQ(err.text(),
            "Failed to clear previous error\na  bad1 c\n   ^..^\n"
            "Error in decoding: Bad number\na  bad1 c\n        ^\n");
}

TEST(StringStore, RefusesEmptyBlocksAndBadTypes) {
  const int i = jstkgt(3, 5);
  EXPECT_EQ(jstkblk(i).size(), 3u);
  // Only the order of the indices is compared, so blocks allocated earlier do not matter.
  EXPECT_GT(jstkgt(1, 5), i);
  vxtest::ReplyCapture reply;
  vxtest::FdCapture err(2);
  EXPECT_THROW(jstkgt(0, 5), RequestExit);
  EXPECT_THROW(jstkgt(1, 6), RequestExit);
  EXPECT_EQ(err.text(), "Error: jstkgt: must allocate >0 items\nError: jstkgt: bad mode\n");
  EXPECT_EQ(reply.text(), "AA");
}

class Descriptors : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = vxtest::scratch_dir(); }
  void TearDown() override {
    // The files must go first, because rmdir removes only an empty directory.
    for (const std::string& f : files()) ::unlink((dir_ + "/" + f).c_str());
    ::rmdir(dir_.c_str());
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
  }
  std::string dir_;
};

TEST_F(Descriptors, OpenCreateSeekReadWrite) {
  const std::string path = dir_ + "/data";
  EXPECT_LT(sopen(path.c_str(), 2), 0);  // missing: the caller then creates it
  const int w = sopen(path.c_str(), 1);
  ASSERT_GE(w, 0);
  EXPECT_EQ(::fcntl(w, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  // Despite its name, aclose with 0 leaves the descriptor open and clears its close-on-exec flag;
  // the write below still uses it.
  aclose(w, 0);
  EXPECT_EQ(::fcntl(w, F_GETFD) & FD_CLOEXEC, 0);
  const float values[3] = {1.0f, 2.0f, 3.0f};
  ASSERT_EQ(::write(w, values, sizeof values), 12);
  EXPECT_EQ(cseek(w, 0, 1), 12);
  cclose(w);

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the expected mode is 0755.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0775 & ~mask);

  const int r = sopen(path.c_str(), 2);
  ASSERT_GE(r, 0);
  // Offset 4 skips one float, so the read below starts at 2.0.
  EXPECT_EQ(cseek(r, 4, 0), 4);
  float back[4] = {};
  EXPECT_EQ(::read(r, back, sizeof back), 8);  // only two values were left
  EXPECT_EQ(back[0], 2.0f);
  EXPECT_EQ(back[1], 3.0f);
  EXPECT_EQ(cseek(r, 0, 2), 12);
  cclose(r);
  EXPECT_LT(copen(path.c_str(), 7), 0);
}

TEST_F(Descriptors, AnEmptyNameCreatesAUniqueTemporaryFile) {
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  // The temporary files are created in the current directory, so the test moves into the scratch
  // directory. It moves back before checking the descriptors, so a failed check there does not
  // leave later tests in the wrong place.
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const int a = ccreat("");
  const int b = ccreat("");
  ASSERT_EQ(::chdir(here), 0);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ::close(a);
  ::close(b);
  const std::vector<std::string> names = files();
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& n : names) {
    // Seven characters of "VXtemp." and six that make the name unique give 13.
    EXPECT_EQ(n.size(), 13u) << n;
    EXPECT_EQ(n.rfind("VXtemp.", 0), 0u) << n;
  }
}

}  // namespace
}  // namespace vx
