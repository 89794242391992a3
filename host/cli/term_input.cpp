/*
 * Splits the bytes read from a terminal into events: runs of plain bytes, keys, arrows, mouse
 * reports and the terminal's answers. The parser joins what the last call left waiting with the
 * new bytes, then cuts out one escape sequence at a time and hands the complete ones to small
 * classifiers. A form that a classifier does not recognise stays a key, with its bytes kept as
 * typed. A sequence cut off at the end is held for the next call, so the caller has to watch for
 * it and flush it when nothing more comes.
 */
#include "host/cli/term_input.h"

#include <algorithm>

namespace vxhost {

namespace {

constexpr char esc = '\x1b';
// A control sequence longer than this is no answer or key: taken as typed.
constexpr std::size_t longest_sequence = 64;
// Nor is a string ("\eP" or "\e_" through "\e\\") longer than this.
constexpr std::size_t longest_string = 512;

// Gives at least one value, with an empty field read as 0: "" gives {0} and "6;;80" gives {6, 0,
// 80}. Other characters are skipped without ending a number.
std::vector<int> numbers(std::string_view s) {
  std::vector<int> v;
  int n = 0;
  bool any = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      // The cap is applied after each digit, so n * 10 cannot overflow however many digits arrive.
      n = std::min(n * 10 + (c - '0'), 1 << 20);
      any = true;
    } else if (c == ';') {
      v.push_back(any ? n : 0);
      n = 0;
      any = false;
    }
  }
  v.push_back(any ? n : 0);
  return v;
}

// The y direction grows downwards. A modifier of 1 means none is held, so "\e[1;5C" gives dx 1
// with step 10 and "\e[C" gives step 1.
InputEvent arrow(std::string_view typed, char final_byte, int modifier) {
  InputEvent e;
  e.kind = InputKind::Arrow;
  e.bytes = std::string(typed);
  e.dx = final_byte == 'C' ? 1 : final_byte == 'D' ? -1 : 0;
  e.dy = final_byte == 'B' ? 1 : final_byte == 'A' ? -1 : 0;
  e.step = modifier > 1 ? 10 : 1;
  return e;
}

// The control sequence typed, "\e[" params intermediates final.
InputEvent control_sequence(std::string_view typed) {
  const std::string_view body = typed.substr(2, typed.size() - 3);
  const char final_byte = typed.back();
  const char marker = body.empty() ? 0 : body[0];
  InputEvent e;
  e.bytes = std::string(typed);
  e.kind = InputKind::Key;
  if (marker == '?' && final_byte == 'c') {
    e.kind = InputKind::Attributes;
    e.values = numbers(body.substr(1));
  } else if (marker == '?' && final_byte == 'y' && body.find('$') != std::string_view::npos) {
    e.kind = InputKind::ModeReport;
    // Takes what lies between '?' and '$': in "?2026;2$" the '$' is at index 7, so the six
    // characters "2026;2" are read.
    e.values = numbers(body.substr(1, body.find('$') - 1));
  } else if (marker == '<' && (final_byte == 'M' || final_byte == 'm')) {
    const auto v = numbers(body.substr(1));
    if (v.size() == 3) {
      e.kind = InputKind::Mouse;
      e.press = final_byte == 'M';
      e.motion = (v[0] & 32) != 0;
      // Bit 64 is the wheel and low bits of 3 mean no button. A code of 34 is 32 + 2, motion with
      // button 2; 65 gives -1.
      e.button = (v[0] & 64) != 0 || (v[0] & 3) == 3 ? -1 : v[0] & 3;
      e.x = v[1];
      e.y = v[2];
    }
  } else if ((marker >= '0' && marker <= ';') || marker == 0) {
    const auto v = numbers(body);
    if (final_byte == 't' && v.size() == 3 && (v[0] == 6 || v[0] == 4)) {
      e.kind = v[0] == 6 ? InputKind::CellSize : InputKind::WindowSize;
      e.values = {v[1], v[2]};
    } else if (final_byte >= 'A' && final_byte <= 'D' && (body.empty() || (v.size() == 2 && v[0] == 1))) {
      // Reached only with no parameters or with two that start with 1; "\e[5A" stays a Key.
      return arrow(typed, final_byte, v.size() == 2 ? v[1] : 1);
    }
  }
  return e;
}

// The string typed, "\eP" or "\e_", its text, "\e\\".
InputEvent string_answer(std::string_view typed) {
  const std::string_view body = typed.substr(2, typed.size() - 4);
  InputEvent e;
  e.bytes = std::string(typed);
  e.kind = InputKind::Key;
  if (typed[1] == '_' && !body.empty() && body[0] == 'G') {
    e.kind = InputKind::GraphicsReply;
    e.text = std::string(body.substr(1));
  } else if (typed[1] == 'P' && body.size() >= 2 && body[0] == '>' && body[1] == '|') {
    e.kind = InputKind::TerminalName;
    e.text = std::string(body.substr(2));
  }
  return e;
}

}  // namespace

std::vector<InputEvent> InputParser::parse(std::string_view bytes) {
  if (rest_.empty()) since_ = Clock::now();
  std::string s = std::move(rest_);
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  rest_.clear();
  s.append(bytes);
  std::vector<InputEvent> events;
  auto typed = [&](std::string_view b, InputKind kind) {
    if (kind == InputKind::Bytes && !events.empty() && events.back().kind == InputKind::Bytes) {
      events.back().bytes.append(b);
      return;
    }
    InputEvent e;
    e.kind = kind;
    e.bytes = std::string(b);
    events.push_back(std::move(e));
  };
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != esc) {
      const std::size_t end = std::min(s.find(esc, i), s.size());
      typed(std::string_view(s).substr(i, end - i), InputKind::Bytes);
      i = end;
      continue;
    }
    if (i + 1 >= s.size()) break;  // wait: the start of a sequence, or the Escape key
    const char c = s[i + 1];
    if (c == '[') {
      std::size_t k = i + 2;
      while (k < s.size() && k - i < longest_sequence && static_cast<unsigned char>(s[k]) >= 0x20 &&
             static_cast<unsigned char>(s[k]) <= 0x3f)
        ++k;
      if (k >= s.size()) break;
      // The scan ran too long or stopped at a byte that cannot end a sequence. That byte is not
      // consumed, so "\e[1\e[A" gives Bytes "\e[1" and then an arrow.
      if (k - i >= longest_sequence || static_cast<unsigned char>(s[k]) < 0x40 || static_cast<unsigned char>(s[k]) > 0x7e) {
        typed(std::string_view(s).substr(i, k - i), InputKind::Bytes);
        i = k;
        continue;
      }
      events.push_back(control_sequence(std::string_view(s).substr(i, k + 1 - i)));
      i = k + 1;
    } else if (c == 'O') {
      if (i + 2 >= s.size()) break;
      const std::string_view seq = std::string_view(s).substr(i, 3);
      if (seq[2] >= 'A' && seq[2] <= 'D') events.push_back(arrow(seq, seq[2], 1));
      else typed(seq, InputKind::Key);
      i += 3;
    } else if (c == '_' || c == 'P') {
      // An answer string through "\e\\"; another escape inside it, or no
      // end within the longest answer, makes the introducer a typed key.
      std::size_t k = i + 2;
      const std::size_t limit = std::min(s.size(), i + longest_string);
      while (k < limit && s[k] != esc) ++k;
      if (k == s.size() || (k + 1 == s.size() && s[k] == esc)) break;  // wait for the rest
      // Reading s[k + 1] stays inside s, because an escape in the last place has already left the
      // loop above.
      if (k < limit && s[k + 1] == '\\') {
        events.push_back(string_answer(std::string_view(s).substr(i, k + 2 - i)));
        i = k + 2;
      } else {
        typed(std::string_view(s).substr(i, 2), InputKind::Key);
        // Only the introducer is consumed; the text after it is parsed again as ordinary input.
        i += 2;
      }
    } else {
      typed(std::string_view(s).substr(i, 2), InputKind::Key);
      i += 2;
    }
  }
  rest_ = s.substr(i);
  return events;
}

std::vector<InputEvent> InputParser::flush() {
  std::vector<InputEvent> events;
  if (rest_.empty()) return events;
  InputEvent e;
  e.bytes = std::move(rest_);
  rest_.clear();
  events.push_back(std::move(e));
  return events;
}

}  // namespace vxhost
