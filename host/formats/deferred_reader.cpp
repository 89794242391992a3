#include "host/formats/deferred_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace vxhost {

namespace {

// Counts above this are taken for damage rather than data.
constexpr long max_count = 1L << 24;
// The parameter block has 200 elements.
constexpr int max_index = 200;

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

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The file's lines, without their newlines (and without a carriage return
// in front of one).
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t nl = text_.find('\n', pos_);
    const std::size_t end = nl == std::string_view::npos ? text_.size() : nl;
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  int number() const { return number_; }
  // The next line begins with a blank: a data line.
  bool data_line_follows() const { return pos_ < text_.size() && is_blank(text_[pos_]); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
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

class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(text) {}

  DeferredFile run() {
    DeferredFile file;
    std::string_view line;
    while (lines_.next(line)) {
      if (line.empty()) fail("empty line where a record was expected");
      if (is_blank(line[0])) fail("data line outside a record");
      const auto fields = fields_of(line);
      const std::string_view keyword = fields[0];
      const std::span<const std::string_view> numbers(fields.data() + 1, fields.size() - 1);
      if (keyword == "EoF") {
        expect_fields(numbers, 0, keyword);
        file.end_line = lines_.number();
        return file;
      }
      DeferredRecord record;
      record.line = lines_.number();
      if (keyword == "lines" || keyword == "polygon" || keyword == "points") {
        record.kind = keyword == "lines" ? RecordKind::Lines
                      : keyword == "polygon" ? RecordKind::Polygon
                                             : RecordKind::Points;
        expect_fields(numbers, 1, keyword);
        read_points(count(numbers[0]), record);
      } else if (keyword == "segs") {
        record.kind = RecordKind::Segments;
        expect_fields(numbers, 1, keyword);
        read_segments(count(numbers[0]), record);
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
        if (m % 2 != 0) fail("odd diff count " + std::string(numbers[0]));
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
      file.records.push_back(std::move(record));
    }
    return file;
  }

 private:
  [[noreturn]] void fail(const std::string& message) const { throw DeferredFormatError(lines_.number(), message); }

  void expect_fields(std::span<const std::string_view> numbers, std::size_t n, std::string_view what) const {
    if (numbers.size() != n)
      fail(quoted(what) + " takes " + std::to_string(n) + (n == 1 ? " number" : " numbers") + ", found " +
           std::to_string(numbers.size()));
  }

  long integer(std::string_view s) const {
    long v = 0;
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) fail("integer out of range: " + std::string(s));
    if (ec != std::errc() || ptr != s.data() + s.size() || first == s.data() + s.size())
      fail("not an integer: " + quoted(s));
    return v;
  }

  long count(std::string_view s) const {
    const long n = integer(s);
    if (n < 0) fail("negative count " + std::string(s));
    if (n > max_count) fail("count too large: " + std::string(s));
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
      fail("number out of range: " + std::string(s));
    return static_cast<float>(v);
  }

  // The next line, which must be a data line of n numbers.
  std::vector<std::string_view> data_line(std::size_t n, const char* what) {
    std::string_view line;
    if (!lines_.next(line)) fail(std::string("file ends inside a ") + quoted(what) + " record");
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
    if (index < 1 || index > max_index) fail("parameter index " + std::string(f[0]) + " outside 1 to 200");
    r.pairs.push_back(static_cast<float>(index));
    r.pairs.push_back(real(f[1]));
  }

  // The string line holds the text without its trailing blanks; the count
  // gives them back.
  void read_text(long n, DeferredRecord& r) {
    std::string_view line;
    if (!lines_.next(line)) fail("file ends before the string of the \"text\" record");
    if (static_cast<long>(line.size()) > n)
      fail("string of " + std::to_string(line.size()) + " characters for a count of " + std::to_string(n));
    r.text.assign(line);
    r.text.resize(static_cast<std::size_t>(n), ' ');
  }

  Lines lines_;
};

}  // namespace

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

DeferredFile read_deferred(std::string_view text) { return Parser(text).run(); }

}  // namespace vxhost
