/*
 * Checks how a line-based plot file is read into records, and which error a malformed one raises.
 * The first three tests hand whole strings to read_deferred(); the last feeds the same bytes to a
 * DeferredReader through a file descriptor and takes the records one at a time with next(). That
 * test uses the result from memory as its reference, so the earlier tests settle what a record
 * holds and the last one that both routes agree. Line numbers count from 1 and tie records, the
 * end mark and errors to the input.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/formats/deferred_reader.h"

namespace {

using vxhost::deferred_line_max;
using vxhost::DeferredFormatError;
using vxhost::DeferredReader;
using vxhost::DeferredRecord;
using vxhost::read_deferred;
using vxhost::RecordKind;

TEST(DeferredReader, EveryRecordUpToTheFirstEoF) {
  // Data lines belong to the keyword above them. "lines", "polygon", "points" and "segs" say how
  // many follow; "diff 4" counts numbers, so it has two lines of two; "par" gives no count of its
  // lines and runs on to the next keyword. The last line is no valid data, so reading past "EoF"
  // would throw instead of just adding a record.
  const std::string file =
      "par 150\n"
      " 8 1\n"
      " 9  0\n"
      "lines 2\n"
      " 0.1 0.2\n"
      " 0.5  0\n"
      "polygon 1\n"
      " -1 1e6\n"
      "points 0\n"
      "segs 1\n"
      " 1.5e-5 2500000e3 -0.5 0.3333333\n"
      "text 0.5 0.25 0.5 5\n"
      "abc\n"
      "text 0 0 0 2\n"
      "\n"
      "diff 4\n"
      " 8 2\n"
      " 130 -7\n"
      "eject\n"
      "EoF\n"
      "lines 1\n"
      " dropped text behind the end\n";
  const auto f = read_deferred(file);
  // The line of "EoF" itself, counting the empty string line of the second text record.
  EXPECT_EQ(f.end_line, 20);
  ASSERT_EQ(f.records.size(), 9u);
  const auto& r = f.records;
  EXPECT_EQ(r[0].kind, RecordKind::Par);
  EXPECT_EQ(r[0].pairs, (std::vector<float>{8, 1, 9, 0}));
  EXPECT_EQ(r[1].kind, RecordKind::Lines);
  EXPECT_EQ(r[1].line, 4);
  EXPECT_EQ(r[1].x, (std::vector<float>{0.1f, 0.5f}));
  EXPECT_EQ(r[1].y, (std::vector<float>{0.2f, 0.0f}));
  EXPECT_EQ(r[2].kind, RecordKind::Polygon);
  EXPECT_EQ(r[2].y, (std::vector<float>{1e6f}));
  EXPECT_EQ(r[3].kind, RecordKind::Points);
  EXPECT_TRUE(r[3].x.empty());
  EXPECT_EQ(r[4].kind, RecordKind::Segments);
  EXPECT_EQ(r[4].x, (std::vector<float>{1.5e-5f}));
  EXPECT_EQ(r[4].y, (std::vector<float>{2.5e9f}));
  EXPECT_EQ(r[4].x2, (std::vector<float>{-0.5f}));
  EXPECT_EQ(r[4].y2, (std::vector<float>{0.3333333f}));
  EXPECT_EQ(r[5].kind, RecordKind::Text);
  EXPECT_EQ(r[5].text, "abc");
  EXPECT_EQ(r[5].blanks, 2u);  // the count gives back the trailing blanks
  EXPECT_EQ(r[5].tx, 0.5f);
  EXPECT_EQ(r[5].ty, 0.25f);
  EXPECT_EQ(r[5].adj, 0.5f);
  EXPECT_EQ(r[6].text, "");
  EXPECT_EQ(r[6].blanks, 2u);
  EXPECT_EQ(r[7].kind, RecordKind::Diff);
  EXPECT_EQ(r[7].pairs, (std::vector<float>{8, 2, 130, -7}));
  EXPECT_EQ(r[8].kind, RecordKind::Eject);
}

TEST(DeferredReader, FileWithoutEoFEndsAtItsLastRecord) {
  const auto f = read_deferred("lines 1\n 1 2\neject\n");
  // 0 can stand for "no end mark seen" because real line numbers start at 1.
  EXPECT_EQ(f.end_line, 0);
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_TRUE(read_deferred("").records.empty());
  // A text's trailing blanks are a number, whatever the count; the longest
  // line is taken, with a carriage return after it.
  const auto wide = read_deferred("text 0 0 0 16777216\nab\n").records.at(0);
  EXPECT_EQ(wide.text, "ab");
  // 16777216 less the two characters of "ab". The blanks stay a number, so a huge count in a tiny
  // file needs no string of that size.
  EXPECT_EQ(wide.blanks, 16777214u);
  const std::string longest(deferred_line_max, 'w');
  // The line has 4096 characters before its carriage return, so the return must neither count
  // towards the limit nor end up in the text.
  EXPECT_EQ(read_deferred("text 0 0 0 4096\n" + longest + "\r\n").records.at(0).text, longest);
  // A text record whose string is not followed by a newline.
  const auto unended = read_deferred("text 0 0 0 3\nab").records.at(0);
  EXPECT_EQ(unended.text, "ab");
  EXPECT_EQ(unended.blanks, 1u);
}

TEST(DeferredReader, MalformedFilesNameTheLine) {
  struct Case {
    std::string text;
    int line;
    const char* message;
  };
  // The line expected is the one where reading had to stop. A record cut short reports the last
  // line there was, a wrong number the line it stands on, and a count the rest of the file cannot
  // hold its keyword's line, before any data is looked at. "diff 20" is reported as 10 because it
  // is checked as pairs, one to a line.
  const Case cases[] = {
      {"lines 2\n 0.1 0.2\n", 2, "file ends inside a \"lines\" record"},
      {"lines 1\n 0.1\n", 2, "expected 2 numbers, found 1"},
      {"segs 1\n 1 2 3\n", 2, "expected 4 numbers, found 3"},
      {"lines x\n", 1, "not an integer"},
      {"lines 1.5\n", 1, "not an integer"},
      {"lines -1\n", 1, "negative count"},
      {"lines 99999999999999999999\n", 1, "integer out of range"},
      {"points 999999999\n", 1, "count too large"},
      {"lines\n", 1, "\"lines\" takes 1 number, found 0"},
      {"eject 1\n", 1, "\"eject\" takes 0 numbers, found 1"},
      {"text 0 0 0\n", 1, "\"text\" takes 4 numbers, found 3"},
      {"par 150\n 8 1\nlines 1\n inf 0\n", 4, "not a number: \"inf\""},
      {"lines 1\n nan 0\n", 2, "not a number"},
      {"lines 1\n 0 -nan\n", 2, "not a number"},
      {"lines 1\n Infinity 0\n", 2, "not a number"},
      {"lines 1\n 0x10 0\n", 2, "not a number"},
      {"lines 1\n 1e 0\n", 2, "not a number"},
      {"lines 1\n . 0\n", 2, "not a number"},
      {"lines 1\n 1e39 0\n", 2, "number out of range"},
      {"text inf 0 0 1\nx\n", 1, "not a number"},
      {"foo 1\n", 1, "unknown record \"foo\""},
      {"EOF\n", 1, "unknown record"},
      {" 0.1 0.2\n", 1, "data line outside a record"},
      {"lines 1\n 0 0\n 1 1\n", 3, "data line outside a record"},
      {"lines 2\n 0 0\nlines 0\n", 3, "expected a data line of the \"lines\" record"},
      {"\n", 1, "empty line where a record was expected"},
      {"text 0 0 0 2\nabc\n", 2, "string of 3 characters for a count of 2"},
      {"text 0 0 0 2\n", 1, "file ends before the string"},
      {"diff 3\n", 1, "odd diff count"},
      {"diff 2\n 999 1\n", 2, "parameter index 999 outside 1 to 200"},
      {"diff 2\n 0 1\n", 2, "parameter index 0 outside"},
      {"diff 2\n 8.5 1\n", 2, "not an integer"},
      {"par 150\n 8 1\n 201 0\n", 3, "outside 1 to 200"},
      {"EoF 1\n", 1, "\"EoF\" takes 0 numbers"},
      // Counts the rest of the file cannot hold are refused at their keyword.
      {"lines 6\n 0 0\n", 1, "\"lines\" count 6 is more than the 5 bytes left in the file"},
      {"diff 20\n 8 1\n", 1, "\"diff\" count 10 is more than the 5 bytes left"},
      {"segs 99999\n", 1, "\"segs\" count 99999 is more than the 0 bytes left"},
      {"eject\n" + std::string(deferred_line_max + 1, 'x') + "\n", 2, "line longer than 4096 bytes"},
      {"eject\ntext 0 0 0 5000\n" + std::string(100000, 'x'), 3, "line longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    try {
      read_deferred(c.text);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DeferredFormatError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      // The table holds just a part of some messages, hence a search rather than a comparison.
      EXPECT_NE(e.message().find(c.message), std::string::npos) << c.text << " -> " << e.message();
      EXPECT_EQ(std::string(e.what()), "line " + std::to_string(c.line) + ": " + e.message());
    }
  }
}

// Read from a descriptor in pieces of 64 KB, the reader gives the records
// it gives for the same bytes in memory: here a parameter block's first data
// line ends a piece (whether another follows is known only from the next),
// later lines are split across pieces, and nothing after the "EoF" is taken.
TEST(DeferredReader, ADescriptorReadInPiecesGivesTheRecordsOfTheBytesInMemory) {
  constexpr std::size_t piece = 64 * 1024;
  const std::string par_head = "par 150\n 8 1\n";
  // par_head is 13 bytes long, so it starts at 65536 - 13 = 65523 and its last newline is the last
  // byte of the first piece.
  const std::size_t par_at = piece - par_head.size();
  std::string file;
  std::size_t records = 2;  // the text and the parameter block
  // Fills up with 6-byte records until at most 4000 bytes are left, few enough for a single text
  // line to close the gap exactly.
  for (; par_at - file.size() > 4000; ++records) file += "eject\n";
  // 17 is the 16 bytes of the "text" line with its newline, plus the newline after the string.
  // With 3999 bytes left the string gets 3982 characters, which keeps it below both its count of
  // 4000 and the line limit.
  file += "text 0 0 0 4000\n" + std::string(par_at - file.size() - 17, 's') + "\n";
  ASSERT_EQ(file.size(), par_at);
  file += par_head + " 9 5\n";
  // The numbers grow from one digit to four, so record lengths vary and the piece boundaries fall
  // at no fixed place within a record.
  for (int i = 0; i < 5000; ++i) {
    file += "lines 2\n 0." + std::to_string(i) + " 1\n -3e-5 " + std::to_string(i) + "\n";
    file += "text 0.5 0.5 0 9\nab " + std::to_string(i % 100) + "\n";
  }
  ASSERT_GT(file.size(), 2 * piece);
  file += "EoF\nlines 1\n never read\n";
  const vxhost::DeferredFile expected = read_deferred(file);
  // Each of the 5000 rounds adds two records; the "lines" behind the "EoF" must not be counted.
  ASSERT_EQ(expected.records.size(), records + 10000);

  const int fd = ::memfd_create("deferred", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  // Writing left the offset at the end of the file, where a reader would find nothing.
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  std::vector<DeferredRecord> got;
  {
    DeferredReader reader(fd, -1);
    // The same r is moved from and handed in again, so next() has to fill it without relying on
    // what it held before.
    for (DeferredRecord r; reader.next(r);) got.push_back(std::move(r));
    EXPECT_EQ(reader.end_line(), expected.end_line);
    // The 4 covers "EoF" and its newline. The reader may have fetched more than that from the
    // descriptor, but consumed() counts only up to the end mark.
    EXPECT_EQ(reader.consumed(), static_cast<long long>(file.find("EoF\n") + 4));
  }
  ::close(fd);
  ASSERT_EQ(got.size(), expected.records.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const DeferredRecord& a = got[i];
    const DeferredRecord& b = expected.records[i];
    EXPECT_TRUE(a.kind == b.kind && a.line == b.line && a.x == b.x && a.y == b.y && a.pairs == b.pairs &&
                a.text == b.text && a.blanks == b.blanks)
        << "record " << i << " at line " << b.line;
  }
}

}  // namespace
