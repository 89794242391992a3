// ReGIS as the terminal reads it: numbers, coordinates, strings, commands
// and their options.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/screen/terminal_state.h"

namespace vxhost {

using namespace vt;

// Pixels are divided by the scale and added to the upper left corner, so pixel (0,0) reports that
// corner itself, each value rounded to the nearest whole unit.
std::string TerminalScreen::Impl::position_report(PixelPoint p) const {
  const long x = std::lround(st_.upper_left.x + p.x / scale_x());
  const long y = std::lround(st_.upper_left.y + p.y / scale_y());
  return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
}

auto TerminalScreen::Impl::number() -> std::optional<Number> {
  // A sign or a dot without digits yields nothing and puts the read position back here, so a
  // caller that gets nothing must step over a byte itself or it would loop forever.
  const std::size_t start = i_;
  Number n;
  double sign = 1;
  if (!stop() && (peek() == '+' || peek() == '-')) {
    n.signed_ = true;
    sign = peek() == '-' ? -1 : 1;
    ++i_;
  }
  bool any = false;
  while (!stop() && std::isdigit(static_cast<unsigned char>(peek()))) {
    n.digits.push_back(peek());
    // The cap is applied at each digit, so a very long run of digits cannot grow the value without
    // bound. The digits string still keeps them all, leading zeros included, but no fraction
    // digits.
    n.value = std::min(n.value * 10 + (peek() - '0'), coordinate_limit);
    any = true;
    ++i_;
  }
  if (!stop() && peek() == '.') {
    ++i_;
    double scale = 0.1;
    while (!stop() && std::isdigit(static_cast<unsigned char>(peek()))) {
      n.value += (peek() - '0') * scale;
      scale /= 10;
      any = true;
      ++i_;
    }
  }
  if (!any) {
    i_ = start;
    return std::nullopt;
  }
  // For "-12.5" the value goes 1, 12, 12.5 and then -12.5, with digits "12" and signed_ set, which
  // coordinate() takes to mean a relative value.
  n.value *= sign;
  return n;
}

void TerminalScreen::Impl::skip_blanks() {
  while (!stop() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n')) ++i_;
}

// "[x,y]" from its opening bracket through its closing one.
Coordinate TerminalScreen::Impl::coordinate() {
  // An axis that is not named keeps its default: "[,5]" sets y alone. In "[+10,20]" x is relative
  // and y absolute. If the input stops before the bracket closes, what was read so far is
  // returned.
  Coordinate c;
  ++i_;
  bool second = false;
  while (!stop()) {
    skip_blanks();
    if (stop()) break;
    const char ch = peek();
    if (ch == ']') {
      ++i_;
      break;
    }
    if (ch == ',') {
      second = true;
      ++i_;
      continue;
    }
    if (ch == '+' || ch == '-' || ch == '.' || std::isdigit(static_cast<unsigned char>(ch))) {
      const auto n = number();
      if (!n) {
        ++i_;
        continue;
      }
      (second ? c.y : c.x) = n->value;
      (second ? c.y_relative : c.x_relative) = n->signed_;
      continue;
    }
    ++i_;  // anything else inside the brackets is ignored
  }
  return c;
}

// A quoted string from its opening quotation mark; a doubled mark stands
// for the mark itself.
std::string TerminalScreen::Impl::quoted() {
  const char quote = s_[i_++];
  std::string text;
  while (!stop()) {
    const char ch = s_[i_++];
    if (ch == quote) {
      // 'it''s' comes out as it's. A mark with nothing after it counts as the closing one.
      if (!stop() && peek() == quote) {
        text.push_back(quote);
        ++i_;
        continue;
      }
      break;
    }
    text.push_back(ch);
  }
  return text;
}

// The caller must already have seen a letter at the read position. Folding to upper case here lets
// the rest of the parser compare with capitals only.
char TerminalScreen::Impl::take_letter() {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
  ++i_;
  return letter;
}

bool TerminalScreen::Impl::close_group() {
  if (peek() != ')') return false;
  ++i_;
  return true;
}

// Skip a parenthesised group, nested groups and strings included.
void TerminalScreen::Impl::skip_group() {
  // The read position must be on the opening parenthesis, which raises the depth to 1. Strings go
  // through quoted(), so a parenthesis inside one does not count.
  int depth = 0;
  while (!stop()) {
    const char ch = peek();
    if (ch == '\'' || ch == '"') {
      quoted();
      continue;
    }
    ++i_;
    if (ch == '(') ++depth;
    if (ch == ')' && --depth <= 0) return;
  }
}

// Reads one unit per call, and every branch moves the read position on. The command letter stays
// in force between calls, so "V[10,10][20,20]" draws two vectors from a single V.
void TerminalScreen::Impl::regis_step() {
  const char ch = peek();
  if (std::isalpha(static_cast<unsigned char>(ch))) {
    command_ = take_letter();
    return;
  }
  switch (ch) {
    case '[': {
      const Coordinate c = coordinate();
      // For any other command the coordinate is still consumed but has no effect.
      if (command_ == 'P') move_to(c.applied_to(st_.position));
      if (command_ == 'V') vector_to(c.applied_to(st_.position));
      return;
    }
    case '(':
      // The contents of a fill are not options: they come back through this function as ordinary
      // commands until the ")" case below ends the fill. Clearing the command keeps a following
      // "(" from opening another fill.
      if (command_ == 'F') {
        ++i_;
        begin_fill();
        command_ = 0;
      } else {
        options();
      }
      return;
    case ')':
      ++i_;
      // The parentheses of options are consumed in options(), so one that arrives here ends a
      // fill, or is merely stepped over when none is open.
      if (st_.fill_depth > 0) end_fill();
      return;
    case '\'':
    case '"': {
      const std::string text = quoted();
      if (command_ == 'T') draw_text(text);
      return;
    }
    case ';':
      ++i_;
      command_ = 0;
      return;
    case '@':
      macrograph();
      return;
    default:
      ++i_;
  }
}

// Macrographs are not kept: a definition "@:x ... @;" is skipped whole,
// and an invocation "@x" draws nothing.
void TerminalScreen::Impl::macrograph() {
  ++i_;
  if (stop()) return;
  if (peek() != ':') {
    ++i_;
    return;
  }
  while (!stop() && !(peek() == '@' && i_ + 1 < end() && s_[i_ + 1] == ';')) ++i_;
  // Steps over the closing "@;". If the input stopped first, there is nothing to step over.
  if (!stop()) i_ += 2;
}

// The options of the current command, from "(" through the matching ")".
void TerminalScreen::Impl::options() {
  ++i_;
  char option = 0;
  bool size_seen = false;  // T: a D after an S is the character direction
  bool position_report = false, interactive = false;  // R(P) and R(P(I))
  std::vector<Coordinate> coordinates;
  while (!stop()) {
    const char ch = peek();
    if (close_group()) break;
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      // Coordinates are collected until their option is over, so they must be applied before the
      // new letter replaces the old one. In S(A[0,0][767,479]) both corners wait for the closing
      // parenthesis.
      finish_option(option, coordinates);
      option = take_letter();
      if (command_ == 'T' && option == 'S') size_seen = true;
      if (command_ == 'R' && option == 'P') position_report = true;
      option_letter(option);
    } else if (ch == '[') {
      coordinates.push_back(coordinate());
    } else if (ch == '(') {
      if (command_ == 'R' && option == 'P') {
        const std::size_t close = group_end(i_);
        const std::string_view group = std::string_view(s_).substr(i_, (close == std::string::npos ? end() : close) - i_);
        interactive = interactive || group.find_first_of("Ii") != std::string_view::npos;
      }
      nested_options(option);
    } else if (ch == '\'' || ch == '"') {
      option_string(option, quoted());
    } else if (ch == '+' || ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) {
      const auto n = number();
      if (n) option_number(option, *n, size_seen);
      else ++i_;
    } else {
      ++i_;
    }
  }
  // The last option has no letter after it to trigger this, so it is finished here, also when the
  // input stops before the closing parenthesis.
  finish_option(option, coordinates);
  if (position_report) report_ = interactive ? ReportRequest::InteractivePosition : ReportRequest::Position;
}

void TerminalScreen::Impl::option_letter(char option) {
  switch (command_) {
    case 'S':
      if (option == 'E') erase();
      // Forgets the register of an earlier M, so a colour group has no effect until a new register
      // number arrives.
      if (option == 'M') st_.map_entry = -1;
      break;
    case 'W':
      if (option == 'V') st_.mode = WriteMode::Overlay;
      if (option == 'R') st_.mode = WriteMode::Replace;
      if (option == 'C') st_.mode = WriteMode::Complement;
      if (option == 'E') st_.mode = WriteMode::Erase;
      break;
    case 'V':
      // The flag tells E what to do: after B it draws back to the saved point and closes the
      // figure, after S it only drops the entry. An E with nothing saved is ignored.
      if (option == 'B' || option == 'S') st_.vector_stack.emplace_back(st_.position, option == 'B');
      if (option == 'E' && !st_.vector_stack.empty()) {
        const auto [start, bounded] = st_.vector_stack.back();
        st_.vector_stack.pop_back();
        if (bounded) vector_to(start);
      }
      break;
    case 'P':
      // Unlike for V, both letters act the same here: E moves back to the saved position without
      // drawing.
      if (option == 'B' || option == 'S') st_.position_stack.push_back(st_.position);
      if (option == 'E' && !st_.position_stack.empty()) {
        move_to(st_.position_stack.back());
        st_.position_stack.pop_back();
      }
      break;
    default:
      break;
  }
}

void TerminalScreen::Impl::option_number(char option, const Number& n, bool size_seen) {
  if (command_ == 'W' && option == 'I') {
    if (const auto r = register_of(n.value)) st_.writing = *r;
  } else if (command_ == 'S' && option == 'I') {
    if (const auto r = register_of(n.value)) st_.background = *r;
  } else if (command_ == 'S' && option == 'M') {
    const auto r = register_of(n.value);
    // An unusable number leaves -1, which nested_options() checks before it writes a level.
    st_.map_entry = r && n.value < screen_registers ? *r : -1;
  } else if (command_ == 'W' && option == 'P') {
    // The digits are passed instead of the value because leading zeros count: "0011" is a pattern
    // of four bits, not eleven.
    set_pattern(n.digits);
  } else if (command_ == 'W' && option == 'S') {
    if (n.value == 0) {
      st_.shading = Shading::Off;
    } else {
      st_.shading = Shading::Solid;
      // The line starts at the current height. A coordinate in the same option overrides it
      // wherever it stands, since finish_option() runs last.
      st_.shade_reference_y = st_.position.y;
    }
  } else if (command_ == 'W' && option == 'M') {
    // The fraction is dropped before the limits apply: 2.9 gives 2, 0 gives 1 and 40 gives 16.
    st_.pattern_multiplier = std::clamp(static_cast<int>(n.value), 1, 16);
  } else if (command_ == 'T' && option == 'S') {
    st_.text_size = std::clamp(static_cast<int>(n.value), 0, 16);
  } else if (command_ == 'T' && option == 'D') {
    (size_seen ? st_.character_direction : st_.string_direction) = n.value;
  }
}

void TerminalScreen::Impl::option_string(char option, const std::string& text) {
  if (command_ != 'W' || option != 'S') return;
  if (text.empty()) {
    st_.shading = Shading::Off;
    return;
  }
  st_.shading = Shading::Character;
  st_.shade_reference_y = st_.position.y;
  set_shade_character(static_cast<unsigned char>(text[0]));
}

// Coordinates that belong to an option: the two corners of the screen
// addressing, the shading reference line.
void TerminalScreen::Impl::finish_option(char option, std::vector<Coordinate>& coordinates) {
  // Each corner is worked out against its own present value; coordinates after the second are
  // ignored. Corners that would give no width or no height leave the addressing as it was.
  if (command_ == 'S' && option == 'A' && coordinates.size() >= 2) {
    const Point ul = coordinates[0].applied_to(st_.upper_left);
    const Point lr = coordinates[1].applied_to(st_.lower_right);
    if (ul.x != lr.x && ul.y != lr.y) set_addressing(ul, lr);
  }
  if (command_ == 'W' && option == 'S' && !coordinates.empty()) {
    // The last coordinate wins, and only its y is used.
    const Point p = coordinates.back().applied_to(Point{st_.position.x, st_.shade_reference_y});
    st_.shade_reference_y = p.y;
  }
  // Emptied even when unused, so that coordinates never pass to the next option.
  coordinates.clear();
}

// A group inside the options: W(P(M n)) sets the pattern multiplier, a
// colour after W(I, S(I or S(M n is read; any other is skipped.
void TerminalScreen::Impl::nested_options(char option) {
  if ((command_ == 'W' || command_ == 'S') && option == 'I') {
    if (const auto l = colour_lightness()) (command_ == 'W' ? st_.writing : st_.background) = nearest_register(*l);
    return;
  }
  if (command_ == 'S' && option == 'M') {
    const auto l = colour_lightness();
    if (l && st_.map_entry >= 0) screen_.levels[static_cast<std::size_t>(st_.map_entry)] = intensity_level(*l);
    // Each colour needs its own register number: in S(M0(L0)1(L50)) the 0 and the 1 each select an
    // entry, and the group after it sets the level and ends the selection.
    st_.map_entry = -1;
    return;
  }
  if (!(command_ == 'W' && option == 'P')) {
    skip_group();
    return;
  }
  ++i_;
  char inner = 0;
  while (!stop()) {
    const char ch = peek();
    if (close_group()) return;
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      inner = take_letter();
    } else if (std::isdigit(static_cast<unsigned char>(ch))) {
      const auto n = number();
      if (n && inner == 'M') st_.pattern_multiplier = std::clamp(static_cast<int>(n->value), 1, 16);
    } else if (ch == '(') {
      skip_group();
    } else if (ch == '\'' || ch == '"') {
      quoted();
    } else {
      ++i_;
    }
  }
}

// One digit names a standard pattern; more digits of 0 and 1 are the
// pattern itself, up to 8 of them.
void TerminalScreen::Impl::set_pattern(const std::string& digits) {
  if (digits.size() == 1) {
    // The single character comes from number(), so it is a decimal digit and the index is 0 to 9.
    st_.pattern = standard_patterns[digits[0] - '0'];
    st_.pattern_length = 8;
  } else if (!digits.empty() && digits.find_first_not_of("01") == std::string::npos) {
    const std::size_t n = std::min<std::size_t>(digits.size(), 8);
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (digits[k] == '1') bits = static_cast<std::uint8_t>(bits | (0x80 >> k));
    // The first digit lands in the top bit: "101" gives 0x80 | 0x20 = 0xA0 with length 3.
    st_.pattern = bits;
    st_.pattern_length = static_cast<int>(n);
  } else {
    return;
  }
  // A new pattern starts from its first bit. Digits that fit neither form, such as "12", return
  // above and change neither pattern nor step.
  st_.pattern_step = 0;
}

// A colour "(...)" from its opening parenthesis through its closing one,
// as the lightness in percent a monochrome screen shows: L n of an
// "(H h L l S s)" colour, or a colour letter (D black, W white, the six
// hues R G B C Y M half way).  Nothing when it names no lightness.
std::optional<double> TerminalScreen::Impl::colour_lightness() {
  ++i_;
  std::optional<double> lightness;
  while (!stop()) {
    if (close_group()) break;
    const char ch = peek();
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      const char letter = take_letter();
      skip_blanks();
      // A number decides how the letter is read: with one it is a component, of which only L
      // counts, and without one it is a colour name. "(H120 L50 S60)" gives 50, and if several
      // lightnesses are named the last stands.
      const bool has_number = !stop() && (peek() == '+' || peek() == '-' || peek() == '.' ||
                                          std::isdigit(static_cast<unsigned char>(peek())));
      if (has_number) {
        const auto n = number();
        if (!n) ++i_;
        else if (letter == 'L') lightness = n->value;
        continue;
      }
      if (letter == 'D') lightness = 0;
      else if (letter == 'W') lightness = 100;
      else if (std::string_view("RGBCYM").find(letter) != std::string_view::npos) lightness = 50;
    } else if (ch == '(') {
      skip_group();
    } else if (ch == '\'' || ch == '"') {
      quoted();
    } else {
      ++i_;
    }
  }
  return lightness;
}

// The register whose level is nearest a lightness, the lowest of equals.
std::uint8_t TerminalScreen::Impl::nearest_register(double lightness) const {
  // The lightness is first turned into a level, the unit the registers hold. The strict comparison
  // below keeps the earlier register when two are equally near.
  const int level = intensity_level(lightness);
  std::uint8_t best = 0;
  for (std::uint8_t r = 1; r < screen_registers; ++r)
    if (std::abs(screen_.levels[r] - level) < std::abs(screen_.levels[best] - level)) best = r;
  return best;
}

}  // namespace vxhost
