// Reading deferred graphics files: the text records the driver copies its
// drawing requests into, so that they can be played again later.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vxhost {

enum class RecordKind { Lines, Polygon, Points, Segments, Text, Diff, Par, Eject };

struct DeferredRecord {
  RecordKind kind = RecordKind::Eject;
  int line = 0;                      // line of the record's keyword, from 1
  std::vector<float> x, y;           // lines, polygon, points; segments: first ends
  std::vector<float> x2, y2;         // segments: second ends
  float tx = 0, ty = 0, adj = 0;     // text position and adjustment
  std::string text;                  // the text with its trailing blanks restored
  std::vector<float> pairs;          // diff, par: index, value, index, value, ...
};

struct DeferredFile {
  std::vector<DeferredRecord> records;  // the valid records, in file order
  int end_line = 0;                     // line of the "EoF" that ended them, 0 when none
};

// A file that is not in the deferred graphics format, with the line at fault.
class DeferredFormatError : public std::runtime_error {
 public:
  DeferredFormatError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line), message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }  // without the line

 private:
  int line_;
  std::string message_;
};

// Parse the whole file.  Reading stops at the first "EoF"; a file that ends
// without one ends its records there.  Throws DeferredFormatError.
DeferredFile read_deferred(std::string_view text);

// The keyword of a record kind, as it stands in the file.
const char* record_keyword(RecordKind kind);

}  // namespace vxhost
