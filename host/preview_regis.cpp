/*
 * Plays a terminal's byte stream into a picture. Bytes are buffered until a whole unit is there,
 * then step() hands it to the escape, text or ReGIS reader, depending on the byte and on whether
 * ReGIS is open. ReGIS commands change the drawing state and end in write_pixel() on the graphics
 * plane, while characters go to a separate text plane; view() lays the text over the graphics. The
 * readiness checks must agree with the readers about where a unit ends, or a stream fed in parts
 * would draw differently from the same stream fed at once.
 */
#include "host/preview_regis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "host/cell_font.h"
#include "host/stroke_font.h"

namespace vxhost {

bool Screen::blank() const {
  return std::all_of(lit.begin(), lit.end(), [](std::uint8_t v) { return v == 0; });
}

GreyImage grey_image(const Screen& screen) {
  GreyImage image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels.resize(screen.lit.size());
  for (std::size_t i = 0; i < screen.lit.size(); ++i) image.pixels[i] = screen.lit[i] != 0 ? lit_grey : dark_grey;
  return image;
}

namespace {

constexpr char esc = '\x1b';
constexpr double pi = 3.14159265358979323846;
// Coordinates beyond this are clamped while they are read.
constexpr double coordinate_limit = 1e7;

struct Point {
  double x = 0, y = 0;
};

// One coordinate argument "[x,y]": either part may be missing, and a part
// with a sign is relative to the current position.
struct Coordinate {
  // A missing part keeps the current value: from (100,50), "[+10]" leads to (110,50) and "[,20]"
  // to (100,20).
  std::optional<double> x, y;
  bool x_relative = false, y_relative = false;
  Point applied_to(Point p) const {
    if (x) p.x = x_relative ? p.x + *x : *x;
    if (y) p.y = y_relative ? p.y + *y : *y;
    return p;
  }
};

enum class WriteMode { Overlay, Replace, Complement, Erase };
// Solid and Character both make vector_to() fill towards the reference line; shade_on() tells them
// apart.
enum class Shading { Off, Solid, Character };

// The standard writing patterns 0 to 9, the leftmost bit first.
constexpr std::uint8_t standard_patterns[10] = {0x00, 0xff, 0xf0, 0xe4, 0xaa, 0xea, 0x88, 0x84, 0xc8, 0xe8};

// A glyph drawn into a small mask, for shading with a character.
struct CellMask {
  // Also the key by which set_shade_character() sees that the mask is already drawn.
  unsigned char character = 0;
  std::vector<std::uint8_t> on = std::vector<std::uint8_t>(glyph_cell_width * glyph_cell_height, 0);
};

// Everything the terminal remembers while it draws.
struct RegisState {
  bool in_regis = false;
  // The addressing: the coordinates of the upper left and the lower right corner.
  Point upper_left{0, 479}, lower_right{799, 0};
  // In addressing units, not pixels: new addressing leaves the numbers alone and changes the pixel
  // they stand for.
  Point position;
  // Writing.
  std::uint8_t pattern = 0xff;
  // Never zero, since pattern_bit() takes a remainder by it.
  int pattern_length = 8;
  // Kept from 1 to 16, since pattern_bit() divides by it.
  int pattern_multiplier = 2;
  // Pixels written since the pattern was set. It runs on from one vector to the next, so a dashed
  // polyline keeps its rhythm round the corners.
  long pattern_step = 0;
  WriteMode mode = WriteMode::Overlay;
  Shading shading = Shading::Off;
  CellMask shade_mask;
  double shade_reference_y = 0;  // addressing units
  // Text.
  int text_size = 1;
  double string_direction = 0;     // degrees
  double character_direction = 0;  // degrees
  // Position stacks of P(B)...(E) and V(B)/V(S)...(E).
  std::vector<Point> position_stack;
  std::vector<std::pair<Point, bool>> vector_stack;  // start, bounded
  // Fill: the contours of the figure being collected, in pixels.
  int fill_depth = 0;
  // Held in pixels, so each point is converted with the addressing in force when it was read.
  std::vector<std::vector<Point>> contours;
};

// The text screen: characters in cells, a cursor, a scrolling region.
struct TextPlane {
  std::vector<unsigned char> cells = std::vector<unsigned char>(text_columns * text_lines, ' ');
  int line = 0, column = 0;
  bool wrap_pending = false;  // the last column was written; the next character wraps
  // Both lines belong to the region, counted from 0; control_sequence() takes a new pair only when
  // top is above bottom.
  int top = 0, bottom = text_lines - 1;
  int saved_line = 0, saved_column = 0;

  // Neither index is checked, so callers must pass a line and column of the screen.
  unsigned char& cell(int l, int c) { return cells[static_cast<std::size_t>(l * text_columns + c)]; }
  unsigned char cell(int l, int c) const { return cells[static_cast<std::size_t>(l * text_columns + c)]; }
  bool blank() const {
    return std::all_of(cells.begin(), cells.end(), [](unsigned char c) { return c == ' '; });
  }
  // Clears in reading order, both ends included, running over the ends of lines; the cursor stays
  // where it is.
  void clear_cells(int from_line, int from_column, int to_line, int to_column) {
    for (int k = from_line * text_columns + from_column; k <= to_line * text_columns + to_column; ++k)
      cells[static_cast<std::size_t>(k)] = ' ';
  }
  // Move the lines from first to last up (n > 0) or down (n < 0), blanking
  // the lines left behind.
  void scroll(int first, int last, int n) {
    // Only the sign of n matters: the lines move by one.
    const auto row = [&](int l) { return cells.begin() + static_cast<std::ptrdiff_t>(l) * text_columns; };
    if (n > 0) {
      std::copy(row(first + 1), row(last + 1), row(first));
      std::fill(row(last), row(last + 1), ' ');
    } else {
      // The target lies after the source and overlaps it, so the copy must run from the back, or
      // the first line would be repeated down the region.
      std::copy_backward(row(first), row(last), row(last + 1));
      std::fill(row(first), row(first + 1), ' ');
    }
  }
  // The region scrolls only from its bottom line. A cursor below the region moves down to the last
  // line of the screen and stays there. The column is kept.
  void line_feed() {
    wrap_pending = false;
    if (line == bottom) scroll(top, bottom, 1);
    else if (line < text_lines - 1) ++line;
  }
  void reverse_line_feed() {
    wrap_pending = false;
    if (line == top) scroll(top, bottom, -1);
    else if (line > 0) --line;
  }
  void put(unsigned char c) {
    // The wrap waits for the next character, so a line that fills the screen's width and then ends
    // with a carriage return and line feed leaves no empty line behind it.
    if (wrap_pending) {
      column = 0;
      line_feed();
    }
    cell(line, column) = c;
    if (column == text_columns - 1) wrap_pending = true;
    else ++column;
  }
  void move_to(int l, int c) {
    line = std::clamp(l, 0, text_lines - 1);
    column = std::clamp(c, 0, text_columns - 1);
    wrap_pending = false;
  }
};

}  // namespace

struct TerminalScreen::Impl {
  explicit Impl(bool line_feed_returns) : line_feed_returns_(line_feed_returns) {}

  // Reads as far as whole units reach and leaves the rest in the buffer for the next call, so the
  // stream may be cut anywhere.
  void feed(std::string_view bytes) {
    s_.append(bytes);
    while (i_ < s_.size() && unit_ready()) step();
    // Drop what has been read once it is most of the buffer.
    if (i_ > 65536 && i_ * 2 > s_.size()) {
      // The part left is smaller than the part dropped, so the cost of moving it stays in
      // proportion to the bytes read.
      s_.erase(0, i_);
      i_ = 0;
    }
  }

  // Reads without asking whether units are complete: a cut-off argument counts as far as it goes.
  // The planes and the drawing state stay as they are.
  void finish() {
    while (i_ < s_.size()) step();
    s_.clear();
    i_ = 0;
  }

  // The escape is tested first because it also ends ReGIS arguments. Every branch must take at
  // least one byte, or the loops in feed() and finish() would not end.
  void step() {
    if (s_[i_] == esc) {
      escape();
    } else if (!st_.in_regis) {
      text_byte(static_cast<unsigned char>(s_[i_++]));
    } else {
      regis_step();
    }
  }

  Screen view() const {
    // The text is painted on a copy, so erasing the graphics cannot harm the text and the other
    // way round.
    Screen whole = screen_;
    for (int l = 0; l < text_lines; ++l) {
      for (int c = 0; c < text_columns; ++c) {
        const unsigned char ch = text_.cell(l, c);
        if (ch == ' ') continue;
        const CellGlyph& g = cell_glyph(ch);
        // The columns are spread over the current width: at 768 they start closer together than at
        // 800, while the glyphs keep their size.
        const int x0 = c * whole.width / text_columns, y0 = l * text_cell_height;
        for (int y = 0; y < text_cell_height; ++y)
          for (int x = 0; x < text_cell_width; ++x)
            if (g.at(x, y) && x0 + x < whole.width)
              whole.lit[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(whole.width) +
                        static_cast<std::size_t>(x0 + x)] = 1;
      }
    }
    return whole;
  }

  RegisPicture picture() const {
    RegisPicture picture;
    picture.screen = screen_;
    // A stream that ends with an erase still has something to show: the drawing kept by erase().
    picture.shown = screen_.blank() && last_drawn_ ? *last_drawn_ : screen_;
    picture.whole = view();
    // Here too the graphics plane decides: text written after the erase does not replace the kept
    // view.
    picture.whole_shown = screen_.blank() && last_view_ ? *last_view_ : picture.whole;
    return picture;
  }

  // Handing the request over clears it, so each is answered once; a newer request replaces one not
  // yet taken.
  ReportRequest take_report_request() { return std::exchange(report_, ReportRequest::None); }

  // A position off the screen is reported at the nearest edge. Clamping comes before rounding, so
  // the conversion to int stays in range.
  PixelPoint graphics_position() const {
    const Point p = to_pixel(st_.position);
    return {static_cast<int>(std::lround(std::clamp(p.x, 0.0, screen_.width - 1.0))),
            static_cast<int>(std::lround(std::clamp(p.y, 0.0, screen_.height - 1.0)))};
  }

  // The inverse of to_pixel(): with the initial addressing, pixel (0,0) is reported as "[0,479]".
  std::string position_report(PixelPoint p) const {
    const long x = std::lround(st_.upper_left.x + p.x / scale_x());
    const long y = std::lround(st_.upper_left.y + p.y / scale_y());
    return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
  }

  // The text has the full width, blanks at the end included; line must be one of the screen's.
  std::string text_line(int line) const {
    std::string text;
    for (int c = 0; c < text_columns; ++c) text.push_back(static_cast<char>(text_.cell(line, c)));
    return text;
  }

 private:
  // ---- the byte stream ----

  bool at_end() const { return i_ >= s_.size(); }
  // End of what a ReGIS argument may span: the stream's end or an escape.
  bool stop() const { return at_end() || s_[i_] == esc; }
  // Valid only after at_end() or stop() has shown that a byte is there.
  char peek() const { return s_[i_]; }

  // ---- pieces of a stream that arrives in parts ----

  // Whether the instruction or sequence at the read position is all in the
  // buffer, so that reading it now gives what reading the whole stream
  // would.  Every argument also ends at an escape.
  bool unit_ready() const {
    const char c = s_[i_];
    if (c == esc) return escape_ready();
    if (!st_.in_regis) return true;
    switch (c) {
      case '[':
        return s_.find_first_of("]\x1b", i_ + 1) != std::string::npos;
      case '(':
        // What follows "F(" is commands that are read as units of their own, so only the bracket
        // is needed. Other groups are read in one go and must be complete.
        return command_ == 'F' || group_end(i_) != std::string::npos;
      case '\'':
      case '"':
        return quoted_end(i_) != std::string::npos;
      case '@':
        if (i_ + 1 >= s_.size()) return false;
        return s_[i_ + 1] != ':' || s_.find("@;", i_ + 2) != std::string::npos ||
               s_.find(esc, i_ + 2) != std::string::npos;
      default:
        return true;
    }
  }

  bool escape_ready() const {
    if (i_ + 1 >= s_.size()) return false;
    const char c = s_[i_ + 1];
    std::size_t k = i_ + 2;
    if (c == 'P') {
      while (k < s_.size() && static_cast<unsigned char>(s_[k]) >= 0x20 && static_cast<unsigned char>(s_[k]) <= 0x3f) ++k;
      if (k >= s_.size()) return false;
      // ReGIS opens at its final byte and its contents follow unit by unit; any other string is
      // skipped in one go and so must be there up to its terminator.
      return s_[k] == 'p' || s_.find("\x1b\\", k + 1) != std::string::npos;
    }
    if (c == '[') {
      for (; k < s_.size(); ++k)
        if (static_cast<unsigned char>(s_[k]) >= 0x40 && static_cast<unsigned char>(s_[k]) <= 0x7e) return true;
      return false;
    }
    // Without parameters, the first byte outside the intermediates ends the sequence: "\e7" is
    // complete, while "\e(" waits for one more byte.
    for (k = i_ + 1; k < s_.size(); ++k)
      if (static_cast<unsigned char>(s_[k]) < 0x20 || static_cast<unsigned char>(s_[k]) > 0x2f) return true;
    return false;
  }

  // Just past a quoted string that starts at k (a doubled mark continues
  // it); npos while the buffer cannot tell yet.  At an escape the string
  // ends.
  std::size_t quoted_end(std::size_t k) const {
    const char quote = s_[k++];
    for (; k < s_.size(); ++k) {
      if (s_[k] == esc) return k;
      if (s_[k] != quote) continue;
      // A mark at the end of the buffer may be the first half of a doubled one, so the next byte
      // has to decide.
      if (k + 1 >= s_.size()) return std::string::npos;
      if (s_[k + 1] != quote) return k + 1;
      ++k;
    }
    return std::string::npos;
  }

  // Just past the group that opens at k, nested groups and strings
  // included; npos while it is incomplete.
  std::size_t group_end(std::size_t k) const {
    int depth = 0;
    while (k < s_.size()) {
      const char ch = s_[k];
      if (ch == esc) return k;
      if (ch == '\'' || ch == '"') {
        // Strings are stepped over whole, so the bracket in "(S')')" does not close the group.
        k = quoted_end(k);
        if (k == std::string::npos) return k;
        continue;
      }
      ++k;
      if (ch == '(') ++depth;
      if (ch == ')' && --depth <= 0) return k;
    }
    return std::string::npos;
  }

  // ---- escapes and the text screen ----

  void escape() {
    ++i_;  // ESC
    if (at_end()) return;
    const char c = s_[i_++];
    if (c == 'P') {
      // Device control string: parameters, then the final byte; "p" opens ReGIS.
      while (!at_end() && static_cast<unsigned char>(peek()) >= 0x20 && static_cast<unsigned char>(peek()) <= 0x3f)
        ++i_;
      if (at_end()) return;
      // For strings other than ReGIS the skip stops before the terminator, which the next step
      // reads as an escape of its own.
      const char final_byte = s_[i_++];
      if (final_byte == 'p') {
        st_.in_regis = true;
        // A command left from an earlier ReGIS string must not take the arguments of this one. The
        // position, modes and addressing do carry over.
        command_ = 0;
      } else {
        while (!at_end() && !(peek() == esc && i_ + 1 < s_.size() && s_[i_ + 1] == '\\')) ++i_;
      }
    } else if (c == '\\') {
      // Only the string terminator leaves ReGIS; after other escapes the commands go on.
      st_.in_regis = false;
    } else if (c == '[') {
      // Control sequence: parameters and intermediates up to a final byte.
      const std::size_t start = i_;
      while (!at_end()) {
        const auto b = static_cast<unsigned char>(s_[i_++]);
        if (b >= 0x40 && b <= 0x7e) {
          // For "\e[5;10H" this passes "5;10" and 'H'.
          control_sequence(std::string_view(s_).substr(start, i_ - 1 - start), static_cast<char>(b));
          break;
        }
      }
    } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x2f) {
      // Intermediates and a final byte: character set choices and the like.
      while (!at_end() && static_cast<unsigned char>(peek()) >= 0x20 && static_cast<unsigned char>(peek()) <= 0x2f)
        ++i_;
      if (!at_end()) ++i_;
    } else {
      text_escape(c);
    }
  }

  void text_escape(char c) {
    switch (c) {
      case 'D':
        text_.line_feed();
        break;
      case 'E':
        text_.column = 0;
        text_.line_feed();
        break;
      case 'M':
        text_.reverse_line_feed();
        break;
      case '7':
        // Only the cursor's cell is saved, not the pending wrap or the region.
        text_.saved_line = text_.line;
        text_.saved_column = text_.column;
        break;
      case '8':
        text_.move_to(text_.saved_line, text_.saved_column);
        break;
      case 'c':
        // The view must be kept before the text is lost. The reset touches the text plane alone;
        // the graphics and the ReGIS state stay.
        snapshot_view();
        text_ = TextPlane{};
        break;
      default:
        break;
    }
  }

  // "\e[" parameters final: the cursor, erasing and the scrolling region.
  // Private sequences ("\e[?...") and the rest change nothing on the text
  // screen.
  void control_sequence(std::string_view params, char final_byte) {
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;
    std::vector<int> p;
    int value = 0;
    bool any = false;
    for (const char ch : params) {
      if (ch >= '0' && ch <= '9') {
        // The cap keeps long numbers from overflowing and is still far beyond the screen, where
        // move_to() clamps.
        value = std::min(value * 10 + (ch - '0'), 9999);
        any = true;
      } else if (ch == ';') {
        p.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else {
        return;  // intermediates: not one of these
      }
    }
    // The last parameter has no semicolon after it. This also makes p non-empty, so p[0] below is
    // valid.
    p.push_back(any ? value : 0);
    // Missing and zero parameters mean the same: "\e[H" and "\e[0;0H" both go to the upper left.
    const auto arg = [&](std::size_t k, int fallback) { return k < p.size() && p[k] != 0 ? p[k] : fallback; };
    TextPlane& t = text_;
    switch (final_byte) {
      case 'H':
      case 'f':
        t.move_to(arg(0, 1) - 1, arg(1, 1) - 1);
        break;
      case 'A':
        t.move_to(std::max(t.line - arg(0, 1), t.line >= t.top ? t.top : 0), t.column);
        break;
      case 'B':
        // The mirror image of moving up: a cursor that starts below the region may go on to the
        // last line.
        t.move_to(std::min(t.line + arg(0, 1), t.line <= t.bottom ? t.bottom : text_lines - 1), t.column);
        break;
      case 'C':
        t.move_to(t.line, t.column + arg(0, 1));
        break;
      case 'D':
        t.move_to(t.line, t.column - arg(0, 1));
        break;
      case 'J':
        // Only the erase of the whole screen keeps a view first; the partial ones do not.
        if (p[0] == 2) {
          snapshot_view();
          t.clear_cells(0, 0, text_lines - 1, text_columns - 1);
        } else if (p[0] == 1) {
          t.clear_cells(0, 0, t.line, t.column);
        } else {
          t.clear_cells(t.line, t.column, text_lines - 1, text_columns - 1);
        }
        break;
      case 'K':
        if (p[0] == 2) t.clear_cells(t.line, 0, t.line, text_columns - 1);
        else if (p[0] == 1) t.clear_cells(t.line, 0, t.line, t.column);
        else t.clear_cells(t.line, t.column, t.line, text_columns - 1);
        break;
      case 'r': {
        // The parameters count from 1 and include both lines; a missing bottom means the last
        // line. A region that does not fit is ignored, but the cursor goes home in either case.
        const int top = arg(0, 1) - 1, bottom = arg(1, text_lines) - 1;
        if (top < bottom && bottom < text_lines) {
          t.top = top;
          t.bottom = bottom;
        }
        t.move_to(0, 0);
        break;
      }
      default:
        break;
    }
  }

  void text_byte(unsigned char b) {
    TextPlane& t = text_;
    switch (b) {
      case '\r':
        t.column = 0;
        t.wrap_pending = false;
        break;
      case '\n':
      case '\v':
      case '\f':
        // With the option on, a bare line feed also starts at the left edge.
        if (line_feed_returns_) t.column = 0;
        t.line_feed();
        break;
      case '\b':
        if (t.column > 0) --t.column;
        t.wrap_pending = false;
        break;
      case '\t':
        // To the next multiple of 8: column 10 goes to 16, and column 16 to 24; the last column is
        // the limit.
        t.move_to(t.line, std::min(text_columns - 1, (t.column / 8 + 1) * 8));
        break;
      default:
        if (b < 0x20 || b == 0x7f) break;  // other controls show nothing
        t.put(b);
        view_dirty_ = true;
        break;
    }
  }

  // Keep the whole screen before an erase of either plane, when it holds
  // graphics and something was written since the last one kept.
  void snapshot_view() {
    // The flag makes the first of several erases count. When the text is cleared and then the
    // graphics, the second finds nothing new written, so the view with both planes is not replaced
    // by one that has lost its text.
    if (!view_dirty_) return;
    view_dirty_ = false;
    if (!screen_.blank()) last_view_ = view();
  }

  // A number: optional sign, digits, an optional fraction.  The digits as
  // written are kept for binary writing patterns.
  struct Number {
    double value = 0;
    bool signed_ = false;
    // The value alone would not do: "0011" and "11" are the same number but patterns of four and
    // two bits.
    std::string digits;
  };

  std::optional<Number> number() {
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
      // On failure the read position goes back to where it was, sign included, so the caller has
      // to skip a byte itself or it would try the same one forever.
      i_ = start;
      return std::nullopt;
    }
    n.value *= sign;
    return n;
  }

  void skip_blanks() {
    while (!stop() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n')) ++i_;
  }

  // "[x,y]" from its opening bracket through its closing one.
  Coordinate coordinate() {
    Coordinate c;
    ++i_;
    // Numbers go to x until a comma comes. "[,20]" therefore sets y alone, and of two numbers
    // without a comma between them the later one stays in x.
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
  std::string quoted() {
    // Must take the same bytes as quoted_end() counts. An escape ends the string and is left for
    // step().
    const char quote = s_[i_++];
    std::string text;
    while (!stop()) {
      const char ch = s_[i_++];
      if (ch == quote) {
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

  // Skip a parenthesised group, nested groups and strings included.
  void skip_group() {
    // Starts at the opening bracket and takes the closing one, counting as group_end() does.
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

  // ---- commands ----

  void regis_step() {
    const char ch = peek();
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      // The letter only selects the command; its arguments act as they arrive. In
      // "P[10,10]V[20,20][30,10]" the last bracket draws a second vector because V is still
      // current.
      command_ = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      ++i_;
      return;
    }
    switch (ch) {
      case '[': {
        const Coordinate c = coordinate();
        // The bracket is read whatever the command is, but only P and V act on it.
        if (command_ == 'P') move_to(c.applied_to(st_.position));
        if (command_ == 'V') vector_to(c.applied_to(st_.position));
        return;
      }
      case '(':
        if (command_ == 'F') {
          ++i_;
          begin_fill();
          // The figure's contents bring their own letters, so F must not stay current.
          command_ = 0;
        } else {
          options();
        }
        return;
      case ')':
        ++i_;
        // options() takes its own closing brackets, so one seen here can only end a figure or
        // stand alone.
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
  void macrograph() {
    ++i_;
    if (stop()) return;
    if (peek() != ':') {
      ++i_;
      return;
    }
    while (!stop() && !(peek() == '@' && i_ + 1 < s_.size() && s_[i_ + 1] == ';')) ++i_;
    if (!stop()) i_ += 2;
  }

  // The options of the current command, from "(" through the matching ")".
  void options() {
    ++i_;
    char option = 0;
    // "T(D90 S2 D0)" sets the string direction to 90 and the character direction to 0. The flag
    // lasts for one group, so a D in a later group is the string direction again.
    bool size_seen = false;  // T: a D after an S is the character direction
    bool position_report = false, interactive = false;  // R(P) and R(P(I))
    std::vector<Coordinate> coordinates;
    while (!stop()) {
      const char ch = peek();
      if (ch == ')') {
        ++i_;
        break;
      }
      if (std::isalpha(static_cast<unsigned char>(ch))) {
        // Coordinates follow their letter, so those gathered so far belong to the previous option
        // and must be used before the letter changes.
        finish_option(option, coordinates);
        option = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ++i_;
        if (command_ == 'T' && option == 'S') size_seen = true;
        if (command_ == 'R' && option == 'P') position_report = true;
        option_letter(option);
      } else if (ch == '[') {
        coordinates.push_back(coordinate());
      } else if (ch == '(') {
        if (command_ == 'R' && option == 'P') {
          // The group is only looked at here; nested_options() below takes it from the stream.
          const std::size_t end = group_end(i_);
          const std::string_view group = std::string_view(s_).substr(i_, end == std::string::npos ? s_.size() - i_ : end - i_);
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
    // The last option has no letter after it to finish it.
    finish_option(option, coordinates);
    if (position_report) report_ = interactive ? ReportRequest::InteractivePosition : ReportRequest::Position;
  }

  // These options act on the letter itself, before any value that follows it.
  void option_letter(char option) {
    switch (command_) {
      case 'S':
        if (option == 'E') erase();
        break;
      case 'W':
        if (option == 'V') st_.mode = WriteMode::Overlay;
        if (option == 'R') st_.mode = WriteMode::Replace;
        if (option == 'C') st_.mode = WriteMode::Complement;
        if (option == 'E') st_.mode = WriteMode::Erase;
        break;
      case 'V':
        // An open (S) entry draws nothing at its E and leaves the position alone; a bounded (B)
        // one draws back to its start, closing the polygon.
        if (option == 'B' || option == 'S') st_.vector_stack.emplace_back(st_.position, option == 'B');
        if (option == 'E' && !st_.vector_stack.empty()) {
          // A copy, because pop_back() destroys the entry before start is used.
          const auto [start, bounded] = st_.vector_stack.back();
          st_.vector_stack.pop_back();
          if (bounded) vector_to(start);
        }
        break;
      case 'P':
        if (option == 'B' || option == 'S') st_.position_stack.push_back(st_.position);
        if (option == 'E' && !st_.position_stack.empty()) {
          // Inside a figure, going back starts a new contour, as other moves do.
          move_to(st_.position_stack.back());
          st_.position_stack.pop_back();
        }
        break;
      default:
        break;
    }
  }

  void option_number(char option, const Number& n, bool size_seen) {
    if (command_ == 'W' && option == 'P') {
      set_pattern(n.digits);
    } else if (command_ == 'W' && option == 'S') {
      if (n.value == 0) {
        st_.shading = Shading::Off;
      } else {
        st_.shading = Shading::Solid;
        // The current height is the reference until finish_option() finds a coordinate that gives
        // another.
        st_.shade_reference_y = st_.position.y;
      }
    } else if (command_ == 'W' && option == 'M') {
      st_.pattern_multiplier = std::clamp(static_cast<int>(n.value), 1, 16);
    } else if (command_ == 'T' && option == 'S') {
      st_.text_size = std::clamp(static_cast<int>(n.value), 0, 16);
    } else if (command_ == 'T' && option == 'D') {
      (size_seen ? st_.character_direction : st_.string_direction) = n.value;
    }
  }

  void option_string(char option, const std::string& text) {
    // Only the first character of the string shades; an empty string turns shading off.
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
  void finish_option(char option, std::vector<Coordinate>& coordinates) {
    if (command_ == 'S' && option == 'A' && coordinates.size() >= 2) {
      // Relative corners count from the corners in force, each from its own.
      const Point ul = coordinates[0].applied_to(st_.upper_left);
      const Point lr = coordinates[1].applied_to(st_.lower_right);
      // Corners that share an x or a y would make scale_x() or scale_y() divide by zero, so such
      // addressing is ignored.
      if (ul.x != lr.x && ul.y != lr.y) set_addressing(ul, lr);
    }
    if (command_ == 'W' && option == 'S' && !coordinates.empty()) {
      // Only the height counts; a coordinate moves the reference line but does not turn shading
      // on.
      const Point p = coordinates.back().applied_to(Point{st_.position.x, st_.shade_reference_y});
      st_.shade_reference_y = p.y;
    }
    coordinates.clear();
  }

  // A group inside the options: W(P(M n)) sets the pattern multiplier; any
  // other is skipped.
  void nested_options(char option) {
    if (!(command_ == 'W' && option == 'P')) {
      skip_group();
      return;
    }
    ++i_;
    char inner = 0;
    while (!stop()) {
      const char ch = peek();
      if (ch == ')') {
        ++i_;
        return;
      }
      if (std::isalpha(static_cast<unsigned char>(ch))) {
        inner = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ++i_;
      } else if (std::isdigit(static_cast<unsigned char>(ch))) {
        const auto n = number();
        // "W(P2(M4))" makes each bit of the pattern four pixels long.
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
  void set_pattern(const std::string& digits) {
    if (digits.size() == 1) {
      // number() collects digits only, so the index lies between 0 and 9.
      st_.pattern = standard_patterns[digits[0] - '0'];
      st_.pattern_length = 8;
    } else if (!digits.empty() && digits.find_first_not_of("01") == std::string::npos) {
      // The bits are set from the left: "110" gives 0xc0 with length 3, so only the first three
      // bits are used.
      const std::size_t n = std::min<std::size_t>(digits.size(), 8);
      std::uint8_t bits = 0;
      for (std::size_t k = 0; k < n; ++k)
        if (digits[k] == '1') bits = static_cast<std::uint8_t>(bits | (0x80 >> k));
      st_.pattern = bits;
      st_.pattern_length = static_cast<int>(n);
    } else {
      // Digits such as "25" are no pattern and change nothing, not even the step.
      return;
    }
    st_.pattern_step = 0;
  }

  void set_shade_character(unsigned char c) {
    if (st_.shade_mask.character == c) return;
    CellMask mask;
    mask.character = c;
    for (const auto& stroke : glyph_strokes(c)) {
      for (std::size_t k = 0; k < stroke.size(); ++k) {
        // The last point is paired with itself, so a stroke of a single point still marks its dot.
        const GlyphPoint a = stroke[k], b = k + 1 < stroke.size() ? stroke[k + 1] : stroke[k];
        // One step for each unit of the longer direction leaves no gaps.
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int t = 0; t <= steps; ++t) {
          const int x = steps == 0 ? a.x : a.x + (b.x - a.x) * t / steps;
          const int y = steps == 0 ? a.y : a.y + (b.y - a.y) * t / steps;
          if (x >= 0 && y >= 0 && x < glyph_cell_width && y < glyph_cell_height)
            mask.on[static_cast<std::size_t>(y * glyph_cell_width + x)] = 1;
        }
      }
    }
    st_.shade_mask = std::move(mask);
  }

  // ---- coordinates and pixels ----

  double scale_x() const { return (screen_.width - 1) / (st_.lower_right.x - st_.upper_left.x); }
  double scale_y() const { return (screen_.height - 1) / (st_.lower_right.y - st_.upper_left.y); }
  Point to_pixel(Point p) const {
    return {(p.x - st_.upper_left.x) * scale_x(), (p.y - st_.upper_left.y) * scale_y()};
  }

  void set_addressing(Point ul, Point lr) {
    st_.upper_left = ul;
    st_.lower_right = lr;
    // A span of exactly 767 selects the 768 column screen; other spans are scaled onto 800
    // columns.
    const int width = std::fabs(lr.x - ul.x) == 767 ? 768 : 800;
    if (width == screen_.width) return;
    Screen resized;
    resized.width = width;
    resized.lit.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(resized.height), 0);
    // The picture is not rescaled: its columns stay where they are, cut at the right or followed
    // by dark ones.
    const int keep = std::min(width, screen_.width);
    for (int y = 0; y < screen_.height; ++y)
      std::copy_n(screen_.lit.begin() + static_cast<std::ptrdiff_t>(y) * screen_.width, keep,
                  resized.lit.begin() + static_cast<std::ptrdiff_t>(y) * width);
    screen_ = std::move(resized);
  }

  void erase() {
    // Both copies must be taken before the pixels are cleared. The text plane is not erased here.
    snapshot_view();
    if (drawn_since_erase_ && !screen_.blank()) last_drawn_ = screen_;
    drawn_since_erase_ = false;
    std::fill(screen_.lit.begin(), screen_.lit.end(), 0);
  }

  // Write one pixel whose pattern bit is on (or off, which only the
  // replace mode writes).
  void write_pixel(int x, int y, bool on) {
    // The lines are clipped with a margin and the text pen is wider than a pixel, so points off
    // the screen do arrive here.
    if (x < 0 || y < 0 || x >= screen_.width || y >= screen_.height) return;
    std::uint8_t& p = screen_.lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen_.width) +
                                  static_cast<std::size_t>(x)];
    drawn_since_erase_ = true;
    view_dirty_ = true;
    switch (st_.mode) {
      case WriteMode::Overlay:
        if (on) p = 1;
        break;
      case WriteMode::Replace:
        p = on ? 1 : 0;
        break;
      case WriteMode::Complement:
        if (on) p ^= 1;
        break;
      case WriteMode::Erase:
        if (on) p = 0;
        break;
    }
  }

  bool pattern_bit() {
    // With pattern 0xf0 and multiplier 2, steps 0 to 7 use bits 0 to 3 and are on, and steps 8 to
    // 15 use bits 4 to 7 and are off.
    const long bit = (st_.pattern_step++ / st_.pattern_multiplier) % st_.pattern_length;
    return (st_.pattern >> (7 - bit)) & 1;
  }

  // Clip the segment to a margin around the screen so that far-away
  // coordinates cost nothing; false when nothing of it is left.
  bool clip(Point& a, Point& b) const {
    const double xmin = -2, ymin = -2, xmax = screen_.width + 1, ymax = screen_.height + 1;
    // The part from t0 to t1 of the segment is still inside. From x -102 to 98 the left edge at -2
    // gives r = -100 / -200 = 0.5, so t0 becomes 0.5 and the segment starts at -2.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - xmin, xmax - a.x, a.y - ymin, ymax - a.y};
    for (int k = 0; k < 4; ++k) {
      // Parallel to this edge: the segment is wholly outside it or not cut by it, and dividing by
      // p[k] is not possible.
      if (p[k] == 0) {
        if (q[k] < 0) return false;
        continue;
      }
      const double r = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      if (t0 > t1) return false;
    }
    const Point a0 = a;
    a = {a0.x + t0 * dx, a0.y + t0 * dy};
    b = {a0.x + t1 * dx, a0.y + t1 * dy};
    return true;
  }

  // Plots both end pixels, and a segment without length once. What clip() cuts away never reaches
  // plot, so it does not advance the writing pattern either.
  template <typename Plot>
  void raster_line(Point a, Point b, Plot plot) {
    if (!clip(a, b)) return;
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    const int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // The error term decides when to step down as well as across: from (0,0) to (4,2) the pixels
    // are (0,0), (1,1), (2,1), (3,2) and (4,2).
    int err = dx + dy;
    for (;;) {
      plot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

  bool shade_on(int x, int y) const {
    // With shading off this is also true, so a figure from F is filled solid.
    if (st_.shading != Shading::Character) return true;
    // The second remainder brings negative coordinates into the cell. The tiles count from the
    // screen's corner, so neighbouring areas shaded with one character join without a seam.
    const int cx = ((x % glyph_cell_width) + glyph_cell_width) % glyph_cell_width;
    const int cy = ((y % glyph_cell_height) + glyph_cell_height) % glyph_cell_height;
    return st_.shade_mask.on[static_cast<std::size_t>(cy * glyph_cell_width + cx)] != 0;
  }

  // Fill the contours (even-odd) with the shading, boundary included.
  void fill_contours(std::vector<std::vector<Point>> contours) {
    // A lone point is what a move inside the figure leaves behind.
    std::erase_if(contours, [](const std::vector<Point>& c) { return c.size() < 2; });
    double ymin = 1e300, ymax = -1e300;
    for (const auto& c : contours)
      for (const Point& p : c) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
      }
    // No contour with a line in it was left.
    if (ymin > ymax) return;
    const int row_first = std::max(0, static_cast<int>(std::ceil(ymin)));
    const int row_last = std::min(screen_.height - 1, static_cast<int>(std::floor(ymax)));
    std::vector<double> crossings;
    for (int y = row_first; y <= row_last; ++y) {
      crossings.clear();
      for (const auto& c : contours) {
        for (std::size_t k = 0; k < c.size(); ++k) {
          // The last point joins the first, so a figure need not be closed by its author.
          const Point a = c[k], b = c[(k + 1) % c.size()];
          // An edge includes its smaller y but not its larger one. Where edges from 5 to 10 and
          // from 10 to 20 meet, row 10 counts only the second, which keeps the crossings in pairs.
          // Level edges never count, so the division is not by zero.
          if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y))
            crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Pixels between the first and second crossing are inside, those between the second and
      // third outside, and so on; this leaves holes where contours overlap.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // Both ends round to the nearest pixel: crossings at 10.4 and 20.4 fill 10 to 20.
        const int x0 = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
        const int x1 = std::min(screen_.width - 1, static_cast<int>(std::floor(crossings[k + 1] + 0.5)));
        for (int x = x0; x <= x1; ++x) write_pixel(x, y, shade_on(x, y));
      }
    }
    // The rows above leave out the edges' largest y, so the outline is drawn to complete the
    // figure.
    for (const auto& c : contours)
      for (std::size_t k = 0; k < c.size(); ++k)
        raster_line(c[k], c[(k + 1) % c.size()], [&](int x, int y) { write_pixel(x, y, shade_on(x, y)); });
  }

  // ---- drawing ----

  void move_to(Point p) {
    st_.position = p;
    if (st_.fill_depth > 0) st_.contours.push_back({to_pixel(p)});
  }

  void vector_to(Point p) {
    const Point from = st_.position;
    st_.position = p;
    // Inside a figure the vector only adds a corner; nothing is drawn and the pattern does not
    // advance until the figure ends.
    if (st_.fill_depth > 0) {
      if (st_.contours.empty()) st_.contours.push_back({to_pixel(from)});
      st_.contours.back().push_back(to_pixel(p));
      return;
    }
    const Point a = to_pixel(from), b = to_pixel(p);
    raster_line(a, b, [&](int x, int y) { write_pixel(x, y, pattern_bit()); });
    if (st_.shading != Shading::Off) {
      const double ref = to_pixel(Point{from.x, st_.shade_reference_y}).y;
      // The area between the vector and the reference line: along the vector, then back along the
      // line.
      fill_contours({{a, b, Point{b.x, ref}, Point{a.x, ref}}});
    }
  }

  void begin_fill() {
    // The current position is the figure's first corner. A nested F only counts the depth, so its
    // contours join the outer figure.
    if (st_.fill_depth++ == 0) st_.contours = {{to_pixel(st_.position)}};
  }

  void end_fill() {
    if (--st_.fill_depth > 0) return;
    const auto contours = std::move(st_.contours);
    // A moved-from vector may hold anything, so it is cleared explicitly.
    st_.contours.clear();
    fill_contours(contours);
  }

  // Each character's cell hangs from the current position to the right and
  // down; the position then moves one cell along the string direction.
  void draw_text(const std::string& text) {
    // Size 0 is a cell of normal width and two thirds of the height.
    const double sx = st_.text_size == 0 ? 1.0 : st_.text_size;
    const double sy = st_.text_size == 0 ? 2.0 / 3.0 : st_.text_size;
    const double ca = std::cos(st_.character_direction * pi / 180), sa = std::sin(st_.character_direction * pi / 180);
    // Sizes up to 3 use a pen of one pixel, 4 one of two, and 16 one of eight.
    const int pen = std::max(1, st_.text_size / 2);
    for (const char ch : text) {
      const Point origin = to_pixel(st_.position);
      for (const auto& stroke : glyph_strokes(static_cast<unsigned char>(ch))) {
        auto place = [&](GlyphPoint g) {
          const double dx = g.x * sx, dy = g.y * sy;
          // Turns counterclockwise on a screen whose y runs down: at 90 degrees a point 8 to the
          // right, (8,0), goes to (0,-8), straight up.
          return Point{origin.x + dx * ca + dy * sa, origin.y - dx * sa + dy * ca};
        };
        for (std::size_t k = 0; k < stroke.size(); ++k) {
          const Point a = place(stroke[k]), b = place(k + 1 < stroke.size() ? stroke[k + 1] : stroke[k]);
          raster_line(a, b, [&](int x, int y) {
            // Text is written solid, without using or advancing the writing pattern.
            for (int py = 0; py < pen; ++py)
              for (int px = 0; px < pen; ++px) write_pixel(x + px, y + py, true);
          });
        }
      }
      const double advance = glyph_cell_width * sx;
      const double sd = st_.string_direction * pi / 180;
      // The advance is in pixels and is divided by the scale to return to addressing units. The
      // minus sign makes 90 degrees lead up the screen with either direction of the y axis.
      st_.position.x += advance * std::cos(sd) / scale_x();
      st_.position.y -= advance * std::sin(sd) / scale_y();
    }
  }

  std::string s_;
  // Everything before this index has been read. feed() may drop it, so an index or view into s_
  // does not outlast the call.
  std::size_t i_ = 0;
  bool line_feed_returns_ = true;
  // The current command in upper case, or 0 when arguments have none to go to.
  char command_ = 0;
  RegisState st_;
  Screen screen_;
  // The graphics plane alone, as it was before the last erase that had a drawing to lose.
  std::optional<Screen> last_drawn_;
  bool drawn_since_erase_ = false;  // a pixel was written since the last erase
  TextPlane text_;
  std::optional<Screen> last_view_;  // the whole screen before the last erase of a drawing
  bool view_dirty_ = false;          // a pixel or a character was written since it was kept
  ReportRequest report_ = ReportRequest::None;
};

TerminalScreen::TerminalScreen(bool line_feed_returns) : impl_(std::make_unique<Impl>(line_feed_returns)) {}
// Defined here because deleting an Impl needs the complete type.
TerminalScreen::~TerminalScreen() = default;
void TerminalScreen::feed(std::string_view bytes) { impl_->feed(bytes); }
void TerminalScreen::finish() { impl_->finish(); }
Screen TerminalScreen::view() const { return impl_->view(); }
RegisPicture TerminalScreen::picture() const { return impl_->picture(); }
ReportRequest TerminalScreen::take_report_request() { return impl_->take_report_request(); }
PixelPoint TerminalScreen::graphics_position() const { return impl_->graphics_position(); }
std::string TerminalScreen::position_report(PixelPoint p) const { return impl_->position_report(p); }
std::string TerminalScreen::text_line(int line) const { return impl_->text_line(line); }

RegisPicture render_regis(std::string_view stream) {
  TerminalScreen screen;
  screen.feed(stream);
  // Reads what feed() left waiting, such as a string or group that the stream cuts off.
  screen.finish();
  return screen.picture();
}

}  // namespace vxhost
