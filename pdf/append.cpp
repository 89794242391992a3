// Reading an old PDF file far enough to extend it: its last
// cross-reference section and trailer, the chain of earlier sections, its
// catalogue and its page tree.  Files of the classic form are understood
// (a cross-reference table, a page tree of one level, every object
// uncompressed and of generation 0), which is the form this driver writes;
// anything else is refused and its file left alone.  Every step reads
// forward over bytes it has not read before or a bounded stretch, so the
// time is linear in the file's length.
#include <charconv>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "pdf/document.h"

namespace vx {

namespace {

constexpr std::string_view kNotPdf = "it is not a PDF file";
constexpr std::string_view kCutOff = "it is cut off (no cross-reference table at its end)";
constexpr std::string_view kForeign = "its structure is not one this program can extend";

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// A cursor over the file's bytes.
class Scanner {
 public:
  Scanner(std::string_view bytes, std::size_t at) : s_(bytes), at_(at) {}
  std::size_t at() const { return at_; }
  void skip_space() {
    while (at_ < s_.size()) {
      if (is_space(s_[at_])) {
        ++at_;
      } else if (s_[at_] == '%') {
        while (at_ < s_.size() && s_[at_] != '\n' && s_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }
  bool keyword(std::string_view word) {
    skip_space();
    if (s_.substr(at_, word.size()) != word) return false;
    const std::size_t end = at_ + word.size();
    if (end < s_.size() && !is_space(s_[end]) && !is_delimiter(s_[end])) return false;
    at_ = end;
    return true;
  }
  bool number(long long& v) {
    skip_space();
    const char* first = s_.data() + at_;
    const auto [end, ec] = std::from_chars(first, s_.data() + s_.size(), v);
    if (ec != std::errc() || end == first) return false;
    at_ += static_cast<std::size_t>(end - first);
    return true;
  }
  // "n 0 R"; generation other than 0 is refused.
  bool reference(int& n) {
    long long num = 0, gen = -1;
    if (!number(num) || !number(gen) || !keyword("R")) return false;
    if (num <= 0 || num > 0x7fffffff || gen != 0) return false;
    n = static_cast<int>(num);
    return true;
  }

 private:
  std::string_view s_;
  std::size_t at_;
};

// The body of a dictionary beginning at the cursor, "<<" to its matching
// ">>", nested dictionaries and strings skipped whole.  Empty when there is
// none.
std::string_view dictionary_at(std::string_view s, std::size_t at) {
  Scanner c(s, at);
  c.skip_space();
  std::size_t i = c.at();
  if (s.substr(i, 2) != "<<") return {};
  const std::size_t begin = i;
  int depth = 0;
  while (i < s.size()) {
    if (s.substr(i, 2) == "<<") {
      ++depth;
      i += 2;
    } else if (s.substr(i, 2) == ">>") {
      --depth;
      i += 2;
      if (depth == 0) return s.substr(begin, i - begin);
    } else if (s[i] == '(') {
      // A string, with its escapes and balanced parentheses.
      int nest = 0;
      for (; i < s.size(); ++i) {
        if (s[i] == '\\') {
          ++i;
        } else if (s[i] == '(') {
          ++nest;
        } else if (s[i] == ')' && --nest == 0) {
          break;
        }
      }
      ++i;
    } else {
      ++i;
    }
  }
  return {};
}

// Where key (with its slash) stands in the top level of a dictionary, just
// past it; npos when absent.
std::size_t find_key(std::string_view dict, std::string_view key) {
  int depth = 0;
  for (std::size_t i = 0; i < dict.size(); ++i) {
    if (dict.substr(i, 2) == "<<") {
      ++depth;
      ++i;
    } else if (dict.substr(i, 2) == ">>") {
      --depth;
      ++i;
    } else if (dict[i] == '(') {
      int nest = 0;
      for (; i < dict.size(); ++i) {
        if (dict[i] == '\\') {
          ++i;
        } else if (dict[i] == '(') {
          ++nest;
        } else if (dict[i] == ')' && --nest == 0) {
          break;
        }
      }
    } else if (depth == 1 && dict.substr(i, key.size()) == key) {
      const std::size_t end = i + key.size();
      if (end < dict.size() && !is_space(dict[end]) && !is_delimiter(dict[end])) continue;
      return end;
    }
  }
  return std::string_view::npos;
}

bool key_reference(std::string_view dict, std::string_view key, int& n) {
  const std::size_t at = find_key(dict, key);
  if (at == std::string_view::npos) return false;
  Scanner c(dict, at);
  return c.reference(n);
}

bool key_number(std::string_view dict, std::string_view key, long long& v) {
  const std::size_t at = find_key(dict, key);
  if (at == std::string_view::npos) return false;
  Scanner c(dict, at);
  return c.number(v);
}

bool key_name(std::string_view dict, std::string_view key, std::string_view name) {
  const std::size_t at = find_key(dict, key);
  if (at == std::string_view::npos) return false;
  Scanner c(dict, at);
  c.skip_space();
  return dict.substr(c.at()).starts_with(name) &&
         (c.at() + name.size() == dict.size() || is_space(dict[c.at() + name.size()]) ||
          is_delimiter(dict[c.at() + name.size()]));
}

struct Sections {
  std::map<int, long long> offsets;  // the newest offset of each object in use
  std::string_view trailer;          // the newest trailer
};

// One cross-reference section at xref and its trailer; the objects not yet
// known take their offsets from it.  False when it is not a classic table.
bool read_section(std::string_view s, long long xref, Sections& out, std::string_view& trailer,
                  long long& budget) {
  if (xref < 0 || static_cast<unsigned long long>(xref) >= s.size()) return false;
  Scanner c(s, static_cast<std::size_t>(xref));
  if (!c.keyword("xref")) return false;
  for (;;) {
    long long first = 0, count = 0;
    const std::size_t before = c.at();
    if (!c.number(first) || !c.number(count)) {
      Scanner back(s, before);
      if (!back.keyword("trailer")) return false;
      trailer = dictionary_at(s, back.at());
      return !trailer.empty();
    }
    if (first < 0 || count < 0 || first > 0x7fffffff - count) return false;
    c.skip_space();
    std::size_t at = c.at();
    // Each entry is 20 bytes; the section must hold them all.
    if (static_cast<unsigned long long>(count) > (s.size() - at) / 20) return false;
    budget -= count;
    if (budget < 0) return false;
    for (long long k = 0; k < count; ++k, at += 20) {
      const std::string_view entry = s.substr(at, 20);
      if (entry[10] != ' ' || entry[16] != ' ') return false;
      const char kind = entry[17];
      if (kind != 'n' && kind != 'f') return false;
      long long offset = 0, gen = 0;
      if (std::from_chars(entry.data(), entry.data() + 10, offset).ptr != entry.data() + 10 ||
          std::from_chars(entry.data() + 11, entry.data() + 16, gen).ptr != entry.data() + 16) {
        return false;
      }
      const int n = static_cast<int>(first + k);
      if (out.offsets.contains(n)) continue;
      // A free entry hides older ones of its number as well.
      out.offsets[n] = kind == 'n' ? offset : -1;
      if (kind == 'n' && gen != 0) return false;
    }
    c = Scanner(s, at);
  }
}

// The dictionary of object n, which must be "n 0 obj << ... >>".
std::string_view object_dictionary(std::string_view s, const Sections& sections, int n) {
  const auto it = sections.offsets.find(n);
  if (it == sections.offsets.end() || it->second < 0 ||
      static_cast<unsigned long long>(it->second) >= s.size()) {
    return {};
  }
  Scanner c(s, static_cast<std::size_t>(it->second));
  long long num = 0, gen = -1;
  if (!c.number(num) || num != n || !c.number(gen) || gen != 0 || !c.keyword("obj")) return {};
  return dictionary_at(s, c.at());
}

// The page objects of a /Kids array.
bool read_kids(std::string_view pages, std::vector<int>& kids) {
  const std::size_t at = find_key(pages, "/Kids");
  if (at == std::string_view::npos) return false;
  Scanner c(pages, at);
  c.skip_space();
  std::size_t i = c.at();
  if (i >= pages.size() || pages[i] != '[') return false;
  c = Scanner(pages, i + 1);
  for (;;) {
    c.skip_space();
    if (c.at() < pages.size() && pages[c.at()] == ']') return true;
    int n = 0;
    if (!c.reference(n)) return false;
    kids.push_back(n);
  }
}

}  // namespace

std::string read_old_document(std::string_view s, OldDocument& old) {
  old = OldDocument{};
  if (!s.starts_with("%PDF-")) return std::string(kNotPdf);
  // The end: "startxref", the offset, "%%EOF", within the last kilobyte.
  constexpr std::size_t kTail = 1024;
  const std::size_t tail_from = s.size() > kTail ? s.size() - kTail : 0;
  const std::size_t mark = s.rfind("startxref");
  if (mark == std::string_view::npos || mark < tail_from) return std::string(kCutOff);
  Scanner end(s, mark + 9);
  long long xref = 0;
  if (!end.number(xref)) return std::string(kCutOff);
  std::size_t eof = end.at();
  while (eof < s.size() && is_space(s[eof])) ++eof;
  if (s.substr(eof, 5) != "%%EOF") return std::string(kCutOff);
  for (std::size_t i = eof + 5; i < s.size(); ++i) {
    if (!is_space(s[i])) return std::string(kCutOff);
  }

  Sections sections;
  // Entries read over the whole chain: no more than the file could hold.
  long long budget = static_cast<long long>(s.size() / 20) + 1;
  std::set<long long> seen;
  long long at = xref;
  bool newest = true;
  for (;;) {
    if (!seen.insert(at).second) return std::string(kForeign);
    std::string_view t;
    if (!read_section(s, at, sections, t, budget)) return std::string(kForeign);
    if (newest) sections.trailer = t;
    newest = false;
    if (find_key(t, "/Encrypt") != std::string_view::npos) return std::string(kForeign);
    long long prev = 0;
    if (!key_number(t, "/Prev", prev)) break;
    at = prev;
  }
  long long size = 0;
  if (!key_number(sections.trailer, "/Size", size) || size < 1 ||
      static_cast<unsigned long long>(size) > s.size()) {
    return std::string(kForeign);
  }
  if (!key_reference(sections.trailer, "/Root", old.root)) return std::string(kForeign);
  if (find_key(sections.trailer, "/Info") != std::string_view::npos &&
      !key_reference(sections.trailer, "/Info", old.info)) {
    return std::string(kForeign);
  }
  const std::string_view root = object_dictionary(s, sections, old.root);
  if (root.empty() || !key_reference(root, "/Pages", old.pages)) return std::string(kForeign);
  const std::string_view pages = object_dictionary(s, sections, old.pages);
  long long count = -1;
  if (pages.empty() || !key_name(pages, "/Type", "/Pages") || !read_kids(pages, old.kids) ||
      !key_number(pages, "/Count", count) || count != static_cast<long long>(old.kids.size())) {
    return std::string(kForeign);
  }
  // A page tree of one level: every kid is a page (each looked at once).
  std::set<int> pages_seen;
  for (const int kid : old.kids) {
    if (!pages_seen.insert(kid).second) continue;
    const std::string_view page = object_dictionary(s, sections, kid);
    if (page.empty() || !key_name(page, "/Type", "/Page")) return std::string(kForeign);
  }
  if (old.root >= size || old.pages >= size) return std::string(kForeign);
  old.length = static_cast<long long>(s.size());
  old.xref = xref;
  old.size = static_cast<int>(size);
  return {};
}

}  // namespace vx
