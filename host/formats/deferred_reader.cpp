#include "host/formats/deferred_reader.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "host/client/shown.h"

namespace vxhost {

namespace {

// Counts above this are taken for damage rather than data.
constexpr long max_count = 1L << 24;
// The parameter block has 200 elements.
constexpr int max_index = 200;
// Bytes read from a descriptor at a time.
constexpr std::size_t piece_size = 64 * 1024;
// The most bytes of a field that a message quotes.
constexpr std::size_t quoted_max = 40;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> fields_of(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > start) fields.push_back(s.substr(start, i - start));
  }
  return fields;
}

// A field of the file as a message shows it.
std::string shown(std::string_view s) { return shown_bytes(s, quoted_max); }
std::string quoted(std::string_view s) { return "\"" + shown(s) + "\""; }

// The input's lines, without their newlines (and without a carriage return
// in front of one), from bytes in memory or from a descriptor read in
// pieces.  What it holds is the unread rest of the last piece: at most a
// piece and one longest line.
class Lines {
 public:
  enum class Got { Line, End, TooLong };

  Lines(int fd, long long size) : fd_(fd), size_(size) {}
  explicit Lines(std::string_view text) : data_(text), size_(static_cast<long long>(text.size())), ended_(true) {}

  // The next line into line (valid until the next call).
  Got next(std::string_view& line) {
    for (;;) {
      const std::string_view rest = data_.substr(pos_);
      const std::size_t nl = rest.find('\n');
      if (nl != std::string_view::npos || ended_) {
        if (rest.empty()) return Got::End;
        const std::size_t len = nl == std::string_view::npos ? rest.size() : nl;
        ++number_;
        line = rest.substr(0, len);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > deferred_line_max) return Got::TooLong;
        const std::size_t used = nl == std::string_view::npos ? len : len + 1;
        pos_ += used;
        consumed_ += static_cast<long long>(used);
        return Got::Line;
      }
      // A carriage return may stand after the longest line.
      if (rest.size() > deferred_line_max + 1) {
        ++number_;
        return Got::TooLong;
      }
      fill();
    }
  }

  // The next line begins with a blank: a data line.
  bool data_line_follows() {
    while (pos_ >= data_.size() && !ended_) fill();
    return pos_ < data_.size() && is_blank(data_[pos_]);
  }

  int number() const { return number_; }
  long long consumed() const { return consumed_; }
  long long size() const { return size_; }
  // Bytes of the input after those taken, when its size is known.
  long long left() const { return size_ < 0 ? -1 : size_ - consumed_; }

 private:
  // More bytes from the descriptor after the unread ones; sets ended_ at
  // end of input.
  void fill() {
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + piece_size);
    ssize_t got;
    do got = ::read(fd_, buffer_.data() + had, piece_size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      const int error = errno;
      buffer_.resize(had);
      data_ = buffer_;
      throw DeferredReadError(error);
    }
    buffer_.resize(had + static_cast<std::size_t>(got));
    data_ = buffer_;
    if (got == 0) ended_ = true;
  }

  int fd_ = -1;
  std::string buffer_;     // from a descriptor: the bytes read and not yet taken, from pos_
  std::string_view data_;  // the bytes at hand: the text, or buffer_
  std::size_t pos_ = 0;
  long long size_ = -1;
  long long consumed_ = 0;
  bool ended_ = false;  // nothing more comes after data_
  int number_ = 0;
};

// A number as the driver's encoder writes it: optional sign, digits with an
// optional point, and an optional exponent.  Spellings of infinities and
// NaNs, hexadecimal and the like are not numbers of this format.
bool plain_number(std::string_view s) {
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
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

}  // namespace

DeferredReadError::DeferredReadError(int error)
    : std::runtime_error(std::strerror(error)), error_(error) {}

class DeferredReader::Impl {
 public:
  Impl(int fd, long long size) : lines_(fd, size) {}
  explicit Impl(std::string_view text) : lines_(text) {}

  bool next(DeferredRecord& record) {
    if (done_) return false;
    // A format error ends the records: nothing is read after it.
    done_ = true;
    record = DeferredRecord();
    std::string_view line;
    if (!take(line)) return false;
    if (line.empty()) fail("empty line where a record was expected");
    if (is_blank(line[0])) fail("data line outside a record");
    const auto fields = fields_of(line);
    const std::string_view keyword = fields[0];
    const std::span<const std::string_view> numbers(fields.data() + 1, fields.size() - 1);
    if (keyword == "EoF") {
      expect_fields(numbers, 0, keyword);
      end_line_ = lines_.number();
      return false;
    }
    record.line = lines_.number();
    if (keyword == "lines" || keyword == "polygon" || keyword == "points") {
      record.kind = keyword == "lines" ? RecordKind::Lines
                    : keyword == "polygon" ? RecordKind::Polygon
                                           : RecordKind::Points;
      expect_fields(numbers, 1, keyword);
      const long n = count(numbers[0]);
      expect_room(n, keyword);
      read_points(n, record);
    } else if (keyword == "segs") {
      record.kind = RecordKind::Segments;
      expect_fields(numbers, 1, keyword);
      const long n = count(numbers[0]);
      expect_room(n, keyword);
      read_segments(n, record);
    } else if (keyword == "text") {
      record.kind = RecordKind::Text;
      expect_fields(numbers, 4, keyword);
      record.tx = real(numbers[0]);
      record.ty = real(numbers[1]);
      record.adj = real(numbers[2]);
      read_text(count(numbers[3]), record);
    } else if (keyword == "diff") {
      record.kind = RecordKind::Diff;
      expect_fields(numbers, 1, keyword);
      const long m = count(numbers[0]);
      if (m % 2 != 0) fail("odd diff count " + shown(numbers[0]));
      expect_room(m / 2, keyword);
      for (long i = 0; i < m / 2; ++i) read_pair(record);
    } else if (keyword == "par") {
      record.kind = RecordKind::Par;
      expect_fields(numbers, 1, keyword);
      count(numbers[0]);  // always 150, whatever the number of lines
      while (lines_.data_line_follows()) read_pair(record);
    } else if (keyword == "eject") {
      record.kind = RecordKind::Eject;
      expect_fields(numbers, 0, keyword);
    } else {
      fail("unknown record " + quoted(keyword));
    }
    done_ = false;
    return true;
  }

  int end_line() const { return end_line_; }
  long long consumed() const { return lines_.consumed(); }
  long long size() const { return lines_.size(); }

 private:
  [[noreturn]] void fail(const std::string& message) const { throw DeferredFormatError(lines_.number(), message); }

  // The next line; false at the end of the input.
  bool take(std::string_view& line) {
    switch (lines_.next(line)) {
      case Lines::Got::Line: return true;
      case Lines::Got::End: return false;
      case Lines::Got::TooLong: break;
    }
    fail("line longer than " + std::to_string(deferred_line_max) + " bytes");
  }

  void expect_fields(std::span<const std::string_view> numbers, std::size_t n, std::string_view what) const {
    if (numbers.size() != n)
      fail(quoted(what) + " takes " + std::to_string(n) + (n == 1 ? " number" : " numbers") + ", found " +
           std::to_string(numbers.size()));
  }

  // Every data line takes bytes of the file (a data line of k numbers at
  // least 2k), so a count larger than the bytes left is damage: it is
  // refused before anything is read for it.  Smaller damage is met where it
  // lies, with the message that names it.
  void expect_room(long n, std::string_view what) const {
    const long long left = lines_.left();
    if (left >= 0 && n > left)
      fail(quoted(what) + " count " + std::to_string(n) + " is more than the " + std::to_string(left) +
           (left == 1 ? " byte" : " bytes") + " left in the file");
  }

  long integer(std::string_view s) const {
    long v = 0;
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec == std::errc() && ptr == s.data() + s.size() && first != ptr) return v;
    if (ec == std::errc::result_out_of_range && ptr == s.data() + s.size())
      fail("integer out of range: " + shown(s));
    fail("not an integer: " + quoted(s));
  }

  long count(std::string_view s) const {
    const long n = integer(s);
    if (n < 0) fail("negative count " + shown(s));
    if (n > max_count) fail("count too large: " + shown(s));
    return n;
  }

  float real(std::string_view s) const {
    if (!plain_number(s)) fail("not a number: " + quoted(s));
    const char* first = s.data();
    if (s[0] == '+') ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) fail("not a number: " + quoted(s));
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())))
      fail("number out of range: " + shown(s));
    return static_cast<float>(v);
  }

  // The next line, which must be a data line of n numbers.
  std::vector<std::string_view> data_line(std::size_t n, const char* what) {
    std::string_view line;
    if (!take(line)) fail(std::string("file ends inside a ") + quoted(what) + " record");
    if (line.empty() || !is_blank(line[0]))
      fail(std::string("expected a data line of the ") + quoted(what) + " record");
    auto fields = fields_of(line);
    if (fields.size() != n)
      fail("expected " + std::to_string(n) + " numbers, found " + std::to_string(fields.size()));
    return fields;
  }

  void read_points(long n, DeferredRecord& r) {
    const char* what = record_keyword(r.kind);
    for (long i = 0; i < n; ++i) {
      const auto f = data_line(2, what);
      r.x.push_back(real(f[0]));
      r.y.push_back(real(f[1]));
    }
  }

  void read_segments(long n, DeferredRecord& r) {
    for (long i = 0; i < n; ++i) {
      const auto f = data_line(4, "segs");
      r.x.push_back(real(f[0]));
      r.y.push_back(real(f[1]));
      r.x2.push_back(real(f[2]));
      r.y2.push_back(real(f[3]));
    }
  }

  void read_pair(DeferredRecord& r) {
    const auto f = data_line(2, record_keyword(r.kind));
    const long index = integer(f[0]);
    if (index < 1 || index > max_index) fail("parameter index " + shown(f[0]) + " outside 1 to 200");
    r.pairs.push_back(static_cast<float>(index));
    r.pairs.push_back(real(f[1]));
  }

  // The string line holds the text without its trailing blanks; the count
  // gives them back, as a number of blanks.
  void read_text(long n, DeferredRecord& r) {
    std::string_view line;
    if (!take(line)) fail("file ends before the string of the \"text\" record");
    if (static_cast<long>(line.size()) > n)
      fail("string of " + std::to_string(line.size()) + " characters for a count of " + std::to_string(n));
    r.text.assign(line);
    r.blanks = static_cast<std::size_t>(n) - line.size();
  }

  Lines lines_;
  int end_line_ = 0;
  bool done_ = false;
};

DeferredReader::DeferredReader(int fd, long long size) : impl_(std::make_unique<Impl>(fd, size)) {}
DeferredReader::DeferredReader(std::string_view text) : impl_(std::make_unique<Impl>(text)) {}
DeferredReader::~DeferredReader() = default;
bool DeferredReader::next(DeferredRecord& r) { return impl_->next(r); }
int DeferredReader::end_line() const { return impl_->end_line(); }
long long DeferredReader::consumed() const { return impl_->consumed(); }
long long DeferredReader::size() const { return impl_->size(); }

const char* record_keyword(RecordKind kind) {
  switch (kind) {
    case RecordKind::Lines: return "lines";
    case RecordKind::Polygon: return "polygon";
    case RecordKind::Points: return "points";
    case RecordKind::Segments: return "segs";
    case RecordKind::Text: return "text";
    case RecordKind::Diff: return "diff";
    case RecordKind::Par: return "par";
    case RecordKind::Eject: return "eject";
  }
  return "?";
}

DeferredFile read_deferred(std::string_view text) {
  DeferredReader reader(text);
  DeferredFile file;
  for (DeferredRecord r; reader.next(r);) file.records.push_back(std::move(r));
  file.end_line = reader.end_line();
  return file;
}

}  // namespace vxhost
