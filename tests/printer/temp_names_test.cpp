/*
 * Checks the making of temporary file names from templates, both by filling X in place and by
 * numbering a run of #. The fixture gives each test its own directory on the real file system and
 * restores the global counter, which the tests overwrite and failed tries advance. Tests of the
 * retry path pass a fake service in place of the system's, so failures can be forced and each
 * template handed over can be inspected. The numbering tests put real files and a link in the
 * directory to make numbers taken.
 */
#include "printer/temp_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "printer/printer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A scratch directory, and the mktempx counter put back afterwards.
class TempNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_counter_ = g_temp_names.counter;
    std::string templ = (fs::temp_directory_path() / "vxnames.XXXXXX").string();
    // mkdtemp writes the chosen name over the X in templ itself, so dir_ may be set only after
    // this call.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    g_temp_names.counter = saved_counter_;
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // ASSERT_NE returns from the enclosing function, which is why this helper must return void.
  void touch(const std::string& name) const {
    std::FILE* f = std::fopen(path(name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  void set_counter(const char* letters) {
    // Exactly four letters are read, so a shorter string would be read past its end.
    for (int i = 0; i < 4; ++i) g_temp_names.counter[i] = letters[i];
  }
  std::string counter() const {
    // The counter array has no terminating null, so the string is built from its range.
    return std::string(g_temp_names.counter.begin(), g_temp_names.counter.end());
  }

  std::string dir_;

 private:
  std::array<char, 4> saved_counter_{};
};

// The cast matters because isalnum is undefined for a negative char.
bool is_name_letter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

TEST_F(TempNamesTest, SixXAreReplacedByAFreshName) {
  std::string templ = path("pgXXXXXX");
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  char* result = mktempx(buffer.data());
  // The same pointer comes back: the name is written into the caller's buffer, which must be
  // writable.
  ASSERT_EQ(result, buffer.data());
  const std::string name = result;
  ASSERT_EQ(name.size(), templ.size());
  EXPECT_EQ(name.substr(0, templ.size() - 6), templ.substr(0, templ.size() - 6));
  for (char c : name.substr(templ.size() - 6)) EXPECT_TRUE(is_name_letter(c)) << name;
  struct stat st;
  // lstat must fail, so nothing exists under the returned name, not even a dangling link.
  EXPECT_NE(::lstat(name.c_str(), &st), 0);
}

TEST_F(TempNamesTest, XBeyondSixTakeTheCounterLetters) {
  struct Case {
    const char* templ;
    const char* counter;
    const char* expected_prefix;  // what stands before the six filled characters
  };
  // The last six X go to the service and up to four before them take the counter's rightmost
  // letters. Nine X leave three places, so ABCD gives BCD; twelve X leave the first two untouched.
  const Case cases[] = {
      {"outXXXXXXX", "AAAA", "outA"},
      {"outXXXXXXX", "ABCD", "outD"},
      {"outXXXXXXXXX", "ABCD", "outBCD"},
      {"outXXXXXXXXXX", "ABCD", "outABCD"},
      {"outXXXXXXXXXXXX", "ABCD", "outXXABCD"},  // only ten X are counted
      {"XXXXXXX", "QRST", "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    set_counter(c.counter);
    std::string templ = path(c.templ);
    char* result = mktempx(templ.data());
    const std::string expected = path(c.expected_prefix);
    ASSERT_EQ(std::string(result).size(), expected.size() + 6);
    EXPECT_EQ(std::string(result).substr(0, expected.size()), expected);
    for (char ch : std::string(result).substr(expected.size())) EXPECT_TRUE(is_name_letter(ch));
    // A first try that succeeds must not move the counter.
    EXPECT_EQ(counter(), c.counter);
  }
}

TEST_F(TempNamesTest, FewerThanSixXGiveAnEmptyName) {
  for (const char* templ : {"outXXXXX", "out", ""}) {
    SCOPED_TRACE(templ);
    std::string buffer = templ;
    EXPECT_STREQ(mktempx(buffer.data()), "");
  }
}

// A service that fails the first `failures` times and records what it saw.
struct FakeService {
  int failures;
  std::vector<std::string> seen;
  bool operator()(char* templ) {
    // The template is recorded before either branch below changes it.
    seen.emplace_back(templ);
    if (failures-- > 0) {
      // Clearing the first character destroys the template, so the caller has to restore it before
      // a second try.
      templ[0] = '\0';
      return false;
    }
    // The template must hold at least six characters, or the unsigned n - 6 would wrap.
    for (std::size_t n = std::char_traits<char>::length(templ), i = n - 6; i < n; ++i) {
      templ[i] = 'q';
    }
    return true;
  }
};

TEST_F(TempNamesTest, AFailedServiceAdvancesTheCounterOnceAndTriesAgain) {
  struct Case {
    const char* before;
    const char* after;
  };
  // The counter steps like a number with Z carrying to the left: AAAZ becomes AABA, and ZZZZ wraps
  // round to AAAA.
  for (const Case& c :
       {Case{"AAAA", "AAAB"}, Case{"AAAZ", "AABA"}, Case{"AZZZ", "BAAA"}, Case{"ZZZZ", "AAAA"}}) {
    SCOPED_TRACE(c.before);
    set_counter(c.before);
    FakeService service{1, {}};
    char templ[] = "pgXXXXXXXXXX";
    // std::ref makes the calls reach this very object, so its record can be read afterwards.
    const char* result = mktempx_using(templ, std::ref(service));
    ASSERT_EQ(service.seen.size(), 2u);
    EXPECT_EQ(service.seen[0], std::string("pg") + c.before + "XXXXXX");
    EXPECT_EQ(service.seen[1], std::string("pg") + c.after + "XXXXXX");
    EXPECT_EQ(std::string(result), std::string("pg") + c.after + "qqqqqq");
    EXPECT_EQ(counter(), c.after);
  }

  // The advanced counter stays for later calls.
  set_counter("AAAZ");
  FakeService fail_once{1, {}};
  char first[] = "pgXXXXXXX";
  mktempx_using(first, std::ref(fail_once));
  // With one counter letter the first try uses the Z of AAAZ; after the advance to AABA the second
  // uses its last letter, A.
  EXPECT_STREQ(first, "pgAqqqqqq");
  FakeService succeed{0, {}};
  char second[] = "pgXXXXXXXX";
  mktempx_using(second, std::ref(succeed));
  EXPECT_STREQ(second, "pgBAqqqqqq");
}

TEST_F(TempNamesTest, NoSecondTryWithoutCounterLettersOrAfterTheAdvance) {
  set_counter("AAAA");
  // Six X leave no room for a counter letter, so a second try would offer the same template again.
  FakeService six{1, {}};
  char plain[] = "pgXXXXXX";
  EXPECT_STREQ(mktempx_using(plain, std::ref(six)), "");
  EXPECT_EQ(six.seen.size(), 1u);
  EXPECT_EQ(counter(), "AAAA");

  // Both tries fail, yet the counter moves only one step, to AAAB.
  FakeService always{2, {}};
  char counted[] = "pgXXXXXXXX";
  EXPECT_STREQ(mktempx_using(counted, std::ref(always)), "");
  EXPECT_EQ(always.seen.size(), 2u);
  EXPECT_EQ(counter(), "AAAB");
}

TEST_F(TempNamesTest, SequenceTakesTheFirstFreeNumberAfterSeq) {
  int seq = 0;
  EXPECT_EQ(mktempseq(path("pg###.ps").c_str(), seq), path("pg001.ps"));
  touch("pg001.ps");
  EXPECT_EQ(mktempseq(path("pg###.ps").c_str(), seq), path("pg002.ps"));
  EXPECT_EQ(seq, 0);
  seq = 5;
  // The search starts at seq + 1, so 5 gives 006 although 002 is free. No file is created, or the
  // symlink call below would fail.
  EXPECT_EQ(mktempseq(path("pg###.ps").c_str(), seq), path("pg006.ps"));
  EXPECT_EQ(seq, 5);
  // A link counts as taken, even one that points nowhere.
  ASSERT_EQ(::symlink("nowhere", path("pg006.ps").c_str()), 0);
  EXPECT_EQ(mktempseq(path("pg###.ps").c_str(), seq), path("pg007.ps"));
  // Only the first run of # is numbered.
  seq = 0;
  EXPECT_EQ(mktempseq(path("a##b##").c_str(), seq), path("a01b##"));
}

TEST_F(TempNamesTest, SequenceResetsAnOutOfRangeSeqAndOverflows) {
  struct Case {
    const char* templ;
    int seq;
    int seq_after;
    const char* expected;
  };
  // A seq outside the run's range is set to 0 in the caller's variable before the search, so 1000
  // with three # gives 001. One within range is left as it was, even when no name results.
  const Case cases[] = {
      {"f###", 1000, 0, "f001"},
      {"f###", -3, 0, "f001"},
      {"f###", 998, 998, "f999"},
      {"f###", 999, 999, ""},  // in range, and the next number does not fit
      {"f#", 9, 9, ""},
      {"f#", 10, 0, "f1"},
      // Only five digits carry seq; the digits before them start at zero.
      {"f#######", 99999, 99999, "f0100000"},
      {"f#######", 100000, 0, "f0000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + " " + std::to_string(c.seq));
    int seq = c.seq;
    // An expected failure must stay an empty string; path("") would give the directory.
    const std::string expected = c.expected[0] != '\0' ? path(c.expected) : "";
    EXPECT_EQ(mktempseq(path(c.templ).c_str(), seq), expected);
    EXPECT_EQ(seq, c.seq_after);
  }
}

TEST_F(TempNamesTest, SequenceOverflowAndNoRunGiveNoName) {
  // Takes every number two digits can hold except 00, which the search from 0 skips.
  for (int i = 1; i <= 99; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "g%02d", i);
    touch(name);
  }
  int seq = 0;
  EXPECT_EQ(mktempseq(path("g##").c_str(), seq), "");
  // From 98 only 99 is left to try, and it is taken; the search does not wrap round to lower
  // numbers.
  seq = 98;
  EXPECT_EQ(mktempseq(path("g##").c_str(), seq), "");
  EXPECT_EQ(mktempseq(path("g").c_str(), seq), "");
  EXPECT_EQ(mktempseq(nullptr, seq), "");
}

}  // namespace
}  // namespace vx
