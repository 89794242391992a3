// The inside of TerminalScreen, shared by the files that implement it, one
// file a part of the terminal:
//   stream.cpp        the stream as it arrives: which pieces are whole yet
//   text_screen.cpp   escapes, control sequences and the text screen
//   regis_parser.cpp  ReGIS: numbers, coordinates, strings, commands, options
//   raster.cpp        the addressing, pixels, lines, fills and moves
//   glyphs.cpp        text and the shading character, drawn with the fonts
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/screen/cell_font.h"
#include "host/screen/preview_regis.h"
#include "host/screen/stroke_font.h"

namespace vxhost {

// The terminal's state and the types it is made of.
namespace vt {

inline constexpr char esc = '\x1b';
inline constexpr double pi = 3.14159265358979323846;
// Coordinates beyond this are clamped while they are read.
inline constexpr double coordinate_limit = 1e7;

struct Point {
  double x = 0, y = 0;
};

// One coordinate argument "[x,y]": either part may be missing, and a part
// with a sign is relative to the current position.
struct Coordinate {
  std::optional<double> x, y;
  bool x_relative = false, y_relative = false;
  Point applied_to(Point p) const {
    if (x) p.x = x_relative ? p.x + *x : *x;
    if (y) p.y = y_relative ? p.y + *y : *y;
    return p;
  }
};

enum class WriteMode { Overlay, Replace, Complement, Erase };
enum class Shading { Off, Solid, Character };

// The register the text screen's characters are drawn in, and the one
// ReGIS writes with until W(I) names another: the map's white.
inline constexpr std::uint8_t text_register = 3;

// The register a number names: the low bits the bitmap's planes keep;
// nothing for a negative number.
inline std::optional<std::uint8_t> register_of(double n) {
  if (n < 0) return std::nullopt;
  return static_cast<std::uint8_t>(static_cast<long>(n) % screen_registers);
}

// The standard writing patterns 0 to 9, the leftmost bit first.
inline constexpr std::uint8_t standard_patterns[10] = {0x00, 0xff, 0xf0, 0xe4, 0xaa, 0xea, 0x88, 0x84, 0xc8, 0xe8};

// A glyph drawn into a small mask, for shading with a character.
struct CellMask {
  unsigned char character = 0;
  std::vector<std::uint8_t> on = std::vector<std::uint8_t>(glyph_cell_width * glyph_cell_height, 0);
};

// Everything the terminal remembers while it draws.
struct RegisState {
  bool in_regis = false;
  // The addressing: the coordinates of the upper left and the lower right
  // corner, the terminal's own until the stream sets its own.
  Point upper_left{0, 0}, lower_right{799, 479};
  Point position;
  // Writing.
  std::uint8_t pattern = 0xff;
  int pattern_length = 8;
  int pattern_multiplier = 2;
  long pattern_step = 0;
  WriteMode mode = WriteMode::Overlay;
  // The registers of the colour map written with (W(I)) and erased to (S(I)).
  std::uint8_t writing = text_register;
  std::uint8_t background = 0;
  int map_entry = -1;  // S(M n ...): the register the next colour is for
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
  std::vector<std::vector<Point>> contours;
};

// How a character is drawn: the renditions the text screen keeps for each
// cell.  A blinking character is drawn in the phase that shows it.
struct Rendition {
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  bool plain() const { return !bold && !underline && !blink && !reverse; }
};

struct TextCell {
  unsigned char character = ' ';
  Rendition rendition;
};

// The text screen: characters in cells, a cursor, a scrolling region.
struct TextPlane {
  std::vector<TextCell> cells = std::vector<TextCell>(text_columns * text_lines);
  int line = 0, column = 0;
  bool wrap_pending = false;  // the last column was written; the next character wraps
  bool cursor_shown = true;   // the text cursor is enabled
  Rendition rendition;        // given to the characters written from now on
  int top = 0, bottom = text_lines - 1;
  int saved_line = 0, saved_column = 0;
  Rendition saved_rendition;

  TextCell& cell(int l, int c) { return cells[static_cast<std::size_t>(l * text_columns + c)]; }
  const TextCell& cell(int l, int c) const { return cells[static_cast<std::size_t>(l * text_columns + c)]; }
  // Erased cells are blank and plain, whatever the current rendition.
  void clear_cells(int from_line, int from_column, int to_line, int to_column) {
    for (int k = from_line * text_columns + from_column; k <= to_line * text_columns + to_column; ++k)
      cells[static_cast<std::size_t>(k)] = TextCell{};
  }
  // Move the lines from first to last up (n > 0) or down (n < 0), blanking
  // the lines left behind.
  void scroll(int first, int last, int n) {
    const auto row = [&](int l) { return cells.begin() + static_cast<std::ptrdiff_t>(l) * text_columns; };
    if (n > 0) {
      std::copy(row(first + 1), row(last + 1), row(first));
      std::fill(row(last), row(last + 1), TextCell{});
    } else {
      std::copy_backward(row(first), row(last), row(last + 1));
      std::fill(row(first), row(first + 1), TextCell{});
    }
  }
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
    if (wrap_pending) {
      column = 0;
      line_feed();
    }
    cell(line, column) = TextCell{c, rendition};
    if (column == text_columns - 1) wrap_pending = true;
    else ++column;
  }
  void move_to(int l, int c) {
    line = std::clamp(l, 0, text_lines - 1);
    column = std::clamp(c, 0, text_columns - 1);
    wrap_pending = false;
  }
};

// How far the look for the end of the piece at the read position has got,
// so that a piece arriving in many parts has each byte looked at once.
// Positions are offsets in the buffer.
struct UnitScan {
  enum class Kind { Single, Coordinate, Group, Quoted, Macrograph, Escape };
  // Where the scan is in an escape: the byte after ESC, the parameters of
  // a device control string, its body up to the string terminator, a
  // control sequence, or the intermediates of any other escape; in a
  // macrograph, past the colon of a definition.
  enum class Phase { Start, DcsParameters, DcsBody, ControlSequence, Intermediates, Definition };
  bool active = false;
  std::size_t start = 0;  // the read position this scan is for
  std::size_t next = 0;   // the next byte to look at
  Kind kind = Kind::Single;
  Phase phase = Phase::Start;
  int depth = 0;    // open parentheses of a group
  char quote = 0;   // the mark of the string being crossed, 0 outside one
  bool cut = false; // the piece is being skipped: a device control string runs to its terminator
};

// The longest piece read whole: a longer one is read as its first this many
// bytes, and the rest of it up to its end is skipped as it arrives, so that
// the buffer holds at most about this much that is not yet read.
inline constexpr std::size_t unit_limit = std::size_t{1} << 20;

}  // namespace vt

struct TerminalScreen::Impl {
  using Point = vt::Point;
  using Coordinate = vt::Coordinate;

  explicit Impl(bool line_feed_returns) : line_feed_returns_(line_feed_returns) {}

  // stream.cpp
  void feed(std::string_view bytes);
  void finish();
  void step();
  RegisPicture picture() const;
  PixelPoint graphics_position() const;
  ReportRequest take_report_request() { return std::exchange(report_, ReportRequest::None); }

  std::size_t scanned_bytes() const { return scanned_; }
  std::size_t buffered_bytes() const { return s_.size(); }

  // text_screen.cpp
  Screen view() const;
  std::string text_line(int line) const;
  std::optional<TextCursor> text_cursor() const;

  // regis_parser.cpp
  std::string position_report(PixelPoint p) const;

 private:
  // ---- the byte stream ----
  // The end of what may be read: the buffer's, or the cut of a piece
  // longer than the limit.
  std::size_t end() const { return std::min(s_.size(), cut_); }
  bool at_end() const { return i_ >= end(); }
  // End of what a ReGIS argument may span: the stream's end or an escape.
  bool stop() const { return at_end() || s_[i_] == vt::esc; }
  char peek() const { return s_[i_]; }

  // ---- pieces of a stream that arrives in parts (stream.cpp) ----
  enum class ScanResult { More, Whole, TooLong };
  ScanResult scan_unit();
  ScanResult advance_scan(std::size_t limit);
  bool scan_has(std::size_t k, std::size_t limit, ScanResult& waiting);
  bool skip_cut();
  void cut_unit();
  void drop_read(std::size_t n);
  std::size_t group_end(std::size_t k) const;

  // ---- escapes and the text screen (text_screen.cpp) ----
  void escape();
  void text_escape(char c);
  void control_sequence(std::string_view params, char final_byte);
  void private_sequence(std::string_view params, char final_byte);
  void select_rendition(const std::vector<int>& p);
  void text_byte(unsigned char b);
  void snapshot_view();

  // ---- ReGIS (regis_parser.cpp) ----
  // A number: optional sign, digits, an optional fraction.  The digits as
  // written are kept for binary writing patterns.
  struct Number {
    double value = 0;
    bool signed_ = false;
    std::string digits;
  };
  std::optional<Number> number();
  void skip_blanks();
  Coordinate coordinate();
  std::string quoted();
  void skip_group();
  // The letter at the read position in upper case, read.
  char take_letter();
  // At a closing parenthesis: read it and say so.
  bool close_group();
  void regis_step();
  void macrograph();
  void options();
  void option_letter(char option);
  void option_number(char option, const Number& n, bool size_seen);
  void option_string(char option, const std::string& text);
  void finish_option(char option, std::vector<Coordinate>& coordinates);
  void nested_options(char option);
  void set_pattern(const std::string& digits);
  std::optional<double> colour_lightness();
  std::uint8_t nearest_register(double lightness) const;

  // ---- coordinates, pixels and drawing (raster.cpp) ----
  double scale_x() const { return (screen_.width - 1) / (st_.lower_right.x - st_.upper_left.x); }
  double scale_y() const { return (screen_.height - 1) / (st_.lower_right.y - st_.upper_left.y); }
  Point to_pixel(Point p) const;
  void set_addressing(Point ul, Point lr);
  void erase();
  void write_pixel(int x, int y, bool on);
  bool pattern_bit();
  bool clip(Point& a, Point& b) const;
  // The pixels of the segment from a to b, each handed to plot(x, y).
  template <typename Plot>
  void raster_line(Point a, Point b, Plot plot) {
    if (!clip(a, b)) return;
    int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
    const int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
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
  bool shade_on(int x, int y) const;
  void fill_contours(std::vector<std::vector<Point>> contours);
  void move_to(Point p);
  void vector_to(Point p);
  void begin_fill();
  void end_fill();

  // ---- text and shading with the fonts (glyphs.cpp) ----
  void set_shade_character(unsigned char c);
  void draw_text(const std::string& text);

  std::string s_;
  std::size_t i_ = 0;
  std::size_t cut_ = std::string::npos;  // while a piece longer than the limit is read
  vt::UnitScan scan_;
  bool skipping_ = false;  // the rest of a piece cut at the limit is being dropped
  std::size_t scanned_ = 0;  // bytes looked at while looking for the ends of pieces
  bool line_feed_returns_ = true;
  char command_ = 0;
  vt::RegisState st_;
  Screen screen_;
  std::optional<Screen> last_drawn_;
  bool drawn_since_erase_ = false;  // a pixel was written since the last erase
  vt::TextPlane text_;
  std::optional<Screen> last_view_;  // the whole screen before the last erase of a drawing
  bool view_dirty_ = false;          // a pixel or a character was written since it was kept
  ReportRequest report_ = ReportRequest::None;
};

}  // namespace vxhost
