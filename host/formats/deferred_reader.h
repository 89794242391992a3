// Reading deferred graphics files: the text records the driver copies its
// drawing requests into, so that they can be played again later.  The
// reader takes one record at a time from a descriptor through a buffer of
// bounded size, so that a file can be played as it is read: the memory it
// holds is that of the record being read, never that of the file.
#pragma once

#include <cstddef>
#include <memory>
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
  std::string text;                  // text: its string line, as in the file
  // Text: the trailing blanks the writer left out, which the count gives
  // back (the count is text.size() + blanks).  They are not held here: a
  // count is only a number until it is sent.
  std::size_t blanks = 0;
  std::vector<float> pairs;          // diff, par: index, value, index, value, ...
};

struct DeferredFile {
  std::vector<DeferredRecord> records;  // the valid records, in file order
  int end_line = 0;                     // line of the "EoF" that ended them, 0 when none
};

// A file that is not in the deferred graphics format, with the line at
// fault.  Bytes of the file that the message quotes are shown escaped
// (shown_bytes), and cut short when they are long.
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

// Reading the descriptor failed; error is the system's reason (errno).
class DeferredReadError : public std::runtime_error {
 public:
  explicit DeferredReadError(int error);
  int error() const { return error_; }

 private:
  int error_;
};

// The longest line the reader takes, without its newline.  The driver's
// lines are at most 256 columns; a longer line is damage, and it is refused
// when this much of it has been read, however long the rest is.
inline constexpr std::size_t deferred_line_max = 4096;

// One record at a time, in file order, up to the first "EoF" (nothing
// behind it is read) or the end of the input.
class DeferredReader {
 public:
  // Reads fd (which stays open, and is not closed here) in pieces.  size is
  // the number of bytes the file holds when it is known (a regular file),
  // -1 otherwise (a pipe): with it, a record whose count needs more data
  // lines than the bytes left could hold is refused at its keyword line.
  DeferredReader(int fd, long long size);
  // Reads the bytes of text, which must outlive the reader.
  explicit DeferredReader(std::string_view text);
  ~DeferredReader();
  DeferredReader(const DeferredReader&) = delete;
  DeferredReader& operator=(const DeferredReader&) = delete;

  // The next record into r.  False at the end: after an "EoF" line, or when
  // the input ends between records.  Throws DeferredFormatError (the file
  // is not of the format; no record is given after it) and DeferredReadError.
  bool next(DeferredRecord& r);

  int end_line() const;        // line of the "EoF" that ended the records, 0 when none
  long long consumed() const;  // bytes of the input taken so far
  long long size() const;      // the size given, or text's size; -1 when unknown

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Parse the whole of a file held in memory: every record that next() gives,
// and the end line.  Throws DeferredFormatError.
DeferredFile read_deferred(std::string_view text);

// The keyword of a record kind, as it stands in the file.
const char* record_keyword(RecordKind kind);

}  // namespace vxhost
