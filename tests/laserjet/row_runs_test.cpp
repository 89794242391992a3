// Splitting bitmap rows into raster transfers.
#include "laserjet/row_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RunCase {
  const char* name;
  std::vector<std::uint8_t> row;
  std::vector<vx::RowRun> runs;
};

std::vector<std::uint8_t> gap_row(std::size_t zeros, std::size_t tail) {
  std::vector<std::uint8_t> row(zeros + tail + 2, 0);
  row.front() = 0x01;
  row[zeros + 1] = 0x80;
  return row;
}

// A blank row of size bytes but for byte i.
std::vector<std::uint8_t> one_byte_row(std::size_t size, std::size_t i) {
  std::vector<std::uint8_t> row(size, 0);
  row[i] = 0x08;
  return row;
}

// The runs the encoder finds in the case's row are exactly the case's.
void expect_runs(const RunCase& c) {
  std::vector<vx::RowRun> got;
  std::size_t pos = 0;
  vx::RowRun run;
  while (vx::next_row_run(c.row, pos, run)) got.push_back(run);
  ASSERT_EQ(got.size(), c.runs.size()) << c.name;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].start, c.runs[i].start) << c.name << " run " << i;
    EXPECT_EQ(got[i].length, c.runs[i].length) << c.name << " run " << i;
  }
}

TEST(RowRuns, SplitsAtThirtyOneBlankBytes) {
  const std::vector<RunCase> cases = {
      {"empty row", {}, {}},
      {"blank row", std::vector<std::uint8_t>(75, 0), {}},
      {"single byte", {0x80}, {{0, 1}}},
      {"leading and trailing blanks", {0, 0, 0x10, 0x20, 0, 0, 0}, {{2, 2}}},
      {"31 blanks cut the run", gap_row(31, 0), {{0, 1}, {32, 1}}},
      {"30 blanks stay in the run", gap_row(30, 0), {{0, 32}}},
      {"trailing blanks after a long run are not sent", gap_row(30, 40), {{0, 32}}},
      {"blank bytes inside the run are sent", {0xff, 0, 0, 0xff}, {{0, 4}}},
      {"long blank start", one_byte_row(40, 19), {{19, 1}}},
      {"last byte after blank words", one_byte_row(24, 23), {{23, 1}}},
      {"first byte of a word", one_byte_row(20, 16), {{16, 1}}},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

TEST(RowRuns, ScanningResumesAfterTheBytesARunTook) {
  // The run takes 31 blanks after its byte; the next run starts past them.
  std::vector<std::uint8_t> row = gap_row(31, 31);
  row.push_back(0x04);
  std::size_t pos = 0;
  vx::RowRun run;
  ASSERT_TRUE(vx::next_row_run(row, pos, run));
  EXPECT_EQ(pos, 32u);
  ASSERT_TRUE(vx::next_row_run(row, pos, run));
  EXPECT_EQ(run.start, 32u);
  EXPECT_EQ(run.length, 1u);
  EXPECT_EQ(pos, 64u);
  ASSERT_TRUE(vx::next_row_run(row, pos, run));
  EXPECT_EQ(run.start, 64u);
  EXPECT_FALSE(vx::next_row_run(row, pos, run));
}

// Every blank stretch between two bytes, from none to well past the limit,
// with the first byte at each place of an 8-byte word (the blank words are
// skipped eight bytes at a time): up to 30 blanks stay inside the run; from
// 31 on the run ends after taking exactly 31 of them, and the next run starts
// at the next non-zero byte.
TEST(RowRuns, TheBlankLimitIsExactForEveryGap) {
  const std::size_t limit = 31;
  for (std::size_t lead = 0; lead < 8; ++lead) {
    for (std::size_t gap = 0; gap <= 70; ++gap) {
      SCOPED_TRACE(testing::Message() << "lead " << lead << " gap " << gap);
      std::vector<std::uint8_t> row(lead + gap + 2 + 5, 0);
      row[lead] = 0x20;
      row[lead + gap + 1] = 0x04;
      std::size_t pos = 0;
      vx::RowRun run;
      ASSERT_TRUE(vx::next_row_run(row, pos, run));
      EXPECT_EQ(run.start, lead);
      if (gap < limit) {
        EXPECT_EQ(run.length, gap + 2);
        EXPECT_EQ(pos, row.size());  // the row's last blanks are fewer than the limit
      } else {
        EXPECT_EQ(run.length, 1u);
        EXPECT_EQ(pos, lead + 1 + limit);
        ASSERT_TRUE(vx::next_row_run(row, pos, run));
        EXPECT_EQ(run.start, lead + gap + 1);
        EXPECT_EQ(run.length, 1u);
      }
      EXPECT_FALSE(vx::next_row_run(row, pos, run));
    }
  }
}

// The count of blanks starts again at each non-zero byte: a run goes on over
// any number of stretches shorter than the limit, and ends at the first one
// that reaches it, whatever came before.
TEST(RowRuns, EachBlankStretchIsCountedFromItsOwnStart) {
  auto row_of = [](std::initializer_list<std::size_t> gaps) {
    std::vector<std::uint8_t> row{0xff};
    for (std::size_t g : gaps) {
      row.insert(row.end(), g, 0);
      row.push_back(0xff);
    }
    return row;
  };
  const std::vector<RunCase> cases = {
      {"two stretches of 30", row_of({30, 30}), {{0, 63}}},
      {"30 then 31", row_of({30, 31}), {{0, 32}, {63, 1}}},
      {"30 then 32", row_of({30, 32}), {{0, 32}, {64, 1}}},
      {"32 then 30", row_of({32, 30}), {{0, 1}, {33, 32}}},
      {"31, 31, 31", row_of({31, 31, 31}), {{0, 1}, {32, 1}, {64, 1}, {96, 1}}},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

}  // namespace
