// What an existing deferred graphics file holds before records are appended
// to it: whole records only, an incomplete last record (a driver stopped
// between the writes of one request), an end marker with dropped text
// behind it, or text that is not of the format at all.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace vx::deferred {

enum class FileState {
  Whole,      // nothing but whole records (or nothing at all)
  CutTail,    // whole records, then the start of one that never ended
  EndMarker,  // whole records, then "EoF" and whatever lies behind it
  Foreign,    // a line that no record of the format has
  Unreadable  // reading the file failed
};

struct FileCheck {
  FileState state = FileState::Whole;
  off_t keep = 0;   // CutTail, EndMarker: the bytes of the whole records
  long line = 0;    // Foreign: the line at fault, from 1
  int error = 0;    // Unreadable: the reason
};

// Reads the first size bytes of fd from its beginning, in pieces (the
// memory used does not grow with the file), and says what they hold.
FileCheck check_file(int fd, off_t size);

// The same for bytes in memory.
FileCheck check_text(std::string_view text);

}  // namespace vx::deferred
