// Pieces shared by the deferred writer's files: the flagged index groups and
// the line output to the open file.  Every routine that writes records
// commits them before it returns.
#pragma once

#include "defer/defer.h"

namespace vx::deferred {

// The bgrp indices written to the file: (first index, count), visited in
// this order.
struct FlagGroup {
  int first;
  int count;
};
inline constexpr FlagGroup kFlagGroups[] = {
    {8, 4}, {14, 2}, {18, 1}, {40, 9}, {50, 17}, {79, 5}, {90, 8}, {101, 30},
};
inline constexpr int kFlagCount = 131;

// Records are written only while the writer is on and has a file.
inline bool writer_on() { return cdefer.dfmode > 0 && cdefer.dfunit > 0; }

// The encoder's line to the file's writer, which empties the line.
void end_line();
// The lines written so far reach the file (or the writer turns off).
void commit();
// A keyword line: the word alone, or the word and a count.
void keyword(const char* word);
void keyword(const char* word, int n);

}  // namespace vx::deferred
