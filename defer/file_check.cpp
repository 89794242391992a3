// The deferred file's records read back from the first byte, line by line,
// with the writer's own rules: a keyword line, then exactly the data lines
// its record has.  The scan stops at the first line that does not fit and
// at the first end marker, and the bytes are read in fixed pieces, so a
// file of any size takes one pass and a few pages of memory.
#include "defer/file_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "defer/writer_parts.h"

namespace vx::deferred {

namespace {

// The encoder's lines are at most 256 columns; one carriage return before
// the newline is allowed, as the reader allows it.
constexpr std::size_t kLineMax = 257;

// The data lines of a parameter block: one for each flagged index.
constexpr long long kParLines = [] {
  long long n = 0;
  for (const FlagGroup& g : kFlagGroups) n += g.count;
  return n;
}();

// The largest parameter index a pair may name: the block's size.
constexpr long long kLastIndex = 200;

constexpr std::string_view kKeywords[] = {"lines", "polygon", "points", "segs", "text",
                                          "diff",  "par",     "eject",  "EoF"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The characters of the numbers the encoder writes: digits, point, signs,
// exponents, and the spellings "nan" and "inf" of the values it has no
// decimal form for.
bool number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E' || c == 'n' ||
         c == 'a' || c == 'i' || c == 'f';
}

bool is_integer(std::string_view s, long long& value) {
  std::size_t i = s.starts_with('-') ? 1 : 0;
  if (i == s.size() || s.size() - i > 12) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = s.starts_with('-') ? -v : v;
  return true;
}

// A real as the encoder writes it: sign, digits with an optional point and
// an optional exponent; or "nan", "inf", "-inf".
bool is_number(std::string_view s) {
  if (s == "nan" || s == "inf" || s == "-inf") return true;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

// The blank-separated fields of a line, at most max of them (a line with
// more is reported as having max + 1).
struct Fields {
  static constexpr std::size_t kMax = 6;
  std::array<std::string_view, kMax> at{};
  std::size_t count = 0;

  explicit Fields(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && is_blank(s[i])) ++i;
      const std::size_t start = i;
      while (i < s.size() && !is_blank(s[i])) ++i;
      if (i == start) break;
      if (count == kMax) {
        ++count;
        return;
      }
      at[count++] = s.substr(start, i - start);
    }
  }
};

// The start of a line that was cut: could it be the start of the line
// expected there?
bool could_begin_keyword_line(std::string_view s) {
  const std::size_t blank = s.find_first_of(" \t");
  const std::string_view word = s.substr(0, blank);
  if (word.empty()) return false;
  if (blank == std::string_view::npos)
    return std::any_of(std::begin(kKeywords), std::end(kKeywords),
                       [&](std::string_view k) { return k.starts_with(word); });
  if (std::find(std::begin(kKeywords), std::end(kKeywords), word) == std::end(kKeywords)) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(blank), s.end(),
                     [](char c) { return is_blank(c) || number_char(c); });
}

bool could_begin_data_line(std::string_view s) {
  return !s.empty() && is_blank(s[0]) &&
         std::all_of(s.begin(), s.end(), [](char c) { return is_blank(c) || number_char(c); });
}

enum class Expect { Keyword, Points, Segments, Pairs, ParPairs, String };

// The records line by line.  Each line is given with the offsets where it
// begins and where the next one begins; line() returns false once the state
// of the file is decided.
//
// A parameter block ends where the next record begins, whatever its number
// of data lines (one written before the writer's flags were set has none),
// as the reader takes it; but as the last record of a file it is whole only
// with all of its lines.  So the file is cut, when it must be, back to the
// last place where it could end: after a record that is whole as a last
// record.  Checking what is kept again finds it whole.
class Scanner {
 public:
  bool line(std::string_view s, off_t at, off_t next);
  FileCheck end(std::string_view partial, off_t at);
  FileCheck foreign_line() {
    ++number_;
    return foreign();
  }
  const FileCheck& result() const { return result_; }

 private:
  FileCheck foreign() {
    result_ = {FileState::Foreign, 0, number_, 0};
    return result_;
  }
  bool keyword_line(std::string_view s, off_t next);
  bool data_line(std::string_view s, off_t next);
  // The last record is whole when nothing more is expected of it.
  bool record_whole() const {
    return expect_ == Expect::Keyword || (expect_ == Expect::ParPairs && seen_ >= kParLines);
  }

  Expect expect_ = Expect::Keyword;
  long long remaining_ = 0;  // data lines still to come
  long long seen_ = 0;       // data lines of the parameter block so far
  long long text_max_ = 0;   // the longest string line the text record may have
  off_t end_ = 0;            // the last place where the file could end whole
  long number_ = 0;          // lines seen
  FileCheck result_;
};

bool Scanner::line(std::string_view s, off_t at, off_t next) {
  ++number_;
  if (s.ends_with('\r')) s.remove_suffix(1);
  if (expect_ == Expect::String) {
    if (static_cast<long long>(s.size()) > text_max_) return (foreign(), false);
    expect_ = Expect::Keyword;
    end_ = next;
    return true;
  }
  if (expect_ == Expect::ParPairs && (s.empty() || !is_blank(s[0]))) {
    if (record_whole()) end_ = at;
    expect_ = Expect::Keyword;
  }
  if (expect_ == Expect::Keyword) return keyword_line(s, next);
  return data_line(s, next);
}

bool Scanner::keyword_line(std::string_view s, off_t next) {
  if (s.empty() || is_blank(s[0])) return (foreign(), false);
  const Fields f(s);
  const std::string_view word = f.at[0];
  const std::size_t numbers = f.count - 1;
  long long n = 0;
  if (word == "EoF" && numbers == 0) {
    result_ = {FileState::EndMarker, end_, 0, 0};
    return false;
  }
  // A record without data lines is whole at once.
  if (word == "eject" && numbers == 0) {
    end_ = next;
    return true;
  }
  if ((word == "lines" || word == "polygon" || word == "points" || word == "segs") && numbers == 1 &&
      is_integer(f.at[1], n) && n >= 0) {
    expect_ = word == "segs" ? Expect::Segments : Expect::Points;
    remaining_ = n;
    if (n == 0) {
      expect_ = Expect::Keyword;
      end_ = next;
    }
    return true;
  }
  if (word == "text" && numbers == 4 && is_number(f.at[1]) && is_number(f.at[2]) && is_number(f.at[3]) &&
      is_integer(f.at[4], n) && n >= 0) {
    expect_ = Expect::String;
    text_max_ = n;
    return true;
  }
  if (word == "diff" && numbers == 1 && is_integer(f.at[1], n) && n >= 0 && n % 2 == 0) {
    expect_ = n > 0 ? Expect::Pairs : Expect::Keyword;
    remaining_ = n / 2;
    if (n == 0) end_ = next;
    return true;
  }
  if (word == "par" && numbers == 1 && is_integer(f.at[1], n) && n >= 0) {
    expect_ = Expect::ParPairs;
    seen_ = 0;
    return true;
  }
  return (foreign(), false);
}

bool Scanner::data_line(std::string_view s, off_t next) {
  if (s.empty() || !is_blank(s[0])) return (foreign(), false);
  const Fields f(s);
  const std::size_t want = expect_ == Expect::Segments ? 4 : 2;
  if (f.count != want) return (foreign(), false);
  if (expect_ == Expect::Pairs || expect_ == Expect::ParPairs) {
    long long index = 0;
    if (!is_integer(f.at[0], index) || index < 1 || index > kLastIndex || !is_number(f.at[1]))
      return (foreign(), false);
  } else if (!std::all_of(f.at.begin(), f.at.begin() + static_cast<std::ptrdiff_t>(want), is_number)) {
    return (foreign(), false);
  }
  if (expect_ == Expect::ParPairs) {
    ++seen_;
  } else if (--remaining_ == 0) {
    expect_ = Expect::Keyword;
    end_ = next;
  }
  return true;
}

FileCheck Scanner::end(std::string_view partial, off_t at) {
  if (partial.empty()) {
    if (record_whole()) return {FileState::Whole, 0, 0, 0};
    return {FileState::CutTail, end_, 0, 0};
  }
  // A last line without its newline was cut in the middle: it must be the
  // beginning of what could stand there, or the file is not one of ours.
  bool fits = false;
  switch (expect_) {
    case Expect::Keyword: fits = could_begin_keyword_line(partial); break;
    case Expect::String: fits = true; break;
    case Expect::ParPairs: fits = could_begin_data_line(partial) || could_begin_keyword_line(partial); break;
    default: fits = could_begin_data_line(partial); break;
  }
  if (!fits) return foreign_line();
  return {FileState::CutTail, record_whole() ? at : end_, 0, 0};
}

// Bytes in pieces to the scanner, joined into lines.
class LineFeed {
 public:
  // False once the state of the file is decided.
  bool feed(const char* p, std::size_t n) {
    while (n > 0) {
      const auto* nl = static_cast<const char*>(std::memchr(p, '\n', n));
      const std::size_t piece = nl != nullptr ? static_cast<std::size_t>(nl - p) : n;
      if (!take(p, piece)) return false;
      if (nl == nullptr) {
        offset_ += static_cast<off_t>(piece);
        return true;
      }
      const off_t next = offset_ + static_cast<off_t>(piece) + 1;
      if (!scan_.line(std::string_view(line_.data(), length_), start_, next)) {
        decided_ = scan_.result();
        return false;
      }
      offset_ += static_cast<off_t>(piece) + 1;
      start_ = offset_;
      length_ = 0;
      p += piece + 1;
      n -= piece + 1;
    }
    return true;
  }
  FileCheck result() {
    if (decided_.state != FileState::Whole) return decided_;
    return scan_.end(std::string_view(line_.data(), length_), start_);
  }

 private:
  bool take(const char* p, std::size_t n) {
    if (length_ + n > kLineMax) {
      decided_ = scan_.foreign_line();
      return false;
    }
    std::memcpy(line_.data() + length_, p, n);
    length_ += n;
    return true;
  }

  Scanner scan_;
  std::array<char, kLineMax> line_{};
  std::size_t length_ = 0;
  off_t start_ = 0;   // where the line being joined begins
  off_t offset_ = 0;  // bytes fed so far
  FileCheck decided_;
};

}  // namespace

FileCheck check_file(int fd, off_t size) {
  LineFeed feed;
  std::array<char, 1 << 15> piece;
  off_t at = 0;
  while (at < size) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(piece.size()), size - at));
    const ssize_t got = ::pread(fd, piece.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {FileState::Unreadable, 0, 0, errno};
    if (got == 0) break;  // the file became shorter: what is there is judged
    if (!feed.feed(piece.data(), static_cast<std::size_t>(got))) break;
    at += got;
  }
  return feed.result();
}

FileCheck check_text(std::string_view text) {
  LineFeed feed;
  feed.feed(text.data(), text.size());
  return feed.result();
}

}  // namespace vx::deferred
