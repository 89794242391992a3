// The text side of the terminal: escapes, control sequences and the
// characters of the text screen, and the whole screen with the text laid
// over the graphics.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/screen/terminal_state.h"

namespace vxhost {

using namespace vt;

namespace {

// The pixels of the cell at line l, column c of a screen: a cell is as wide
// as the screen's width shares out, up to the font's cell.
struct CellBox {
  int x = 0, y = 0, width = 0, height = 0;
};
CellBox cell_box(const Screen& screen, int l, int c) {
  const int x = c * screen.width / text_columns;
  return {x, l * text_cell_height, std::min(text_cell_width, screen.width - x), text_cell_height};
}

// Whether a pixel of a cell is lit by its character drawn in a rendition.
// Bold doubles each stroke one pixel to the right (the screen has no
// brighter level for it); underline lights the cell's bottom row; reverse
// inverts the cell; a blinking character is drawn in its visible phase.
bool cell_lit(const CellGlyph& g, const Rendition& r, int x, int y) {
  bool on = g.at(x, y) || (r.bold && x > 0 && g.at(x - 1, y));
  if (r.underline && y == text_cell_height - 1) on = true;
  return on != r.reverse;
}

}  // namespace

// The text is laid over the graphics: a character lights its pixels and
// leaves the rest of its cell as the graphics have it, but a reversed cell
// is drawn whole.
Screen TerminalScreen::Impl::view() const {
  Screen whole = screen_;
  for (int l = 0; l < text_lines; ++l) {
    for (int c = 0; c < text_columns; ++c) {
      const TextCell& cell = text_.cell(l, c);
      if (cell.character == ' ' && cell.rendition.plain()) continue;
      const CellGlyph& g = cell_glyph(cell.character);
      const CellBox box = cell_box(whole, l, c);
      for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
          const bool on = cell_lit(g, cell.rendition, x, y);
          if (!on && !cell.rendition.reverse) continue;
          whole.pixels[static_cast<std::size_t>(box.y + y) * static_cast<std::size_t>(whole.width) +
                       static_cast<std::size_t>(box.x + x)] = on ? text_register : whole.background;
        }
    }
  }
  return whole;
}

std::string TerminalScreen::Impl::text_line(int line) const {
  std::string text;
  for (int c = 0; c < text_columns; ++c) text.push_back(static_cast<char>(text_.cell(line, c).character));
  return text;
}

// The cursor stands at the text position; inside ReGIS the terminal shows
// graphics, and no text cursor.
std::optional<TextCursor> TerminalScreen::Impl::text_cursor() const {
  if (!text_.cursor_shown || st_.in_regis) return std::nullopt;
  const CellBox box = cell_box(screen_, text_.line, text_.column);
  return TextCursor{text_.line, text_.column, box.x, box.y, box.width, box.height};
}

void draw_text_cursor(Screen& screen, const TextCursor& cursor) {
  const int x1 = std::min(cursor.x + cursor.width, screen.width);
  const int y1 = std::min(cursor.y + cursor.height, screen.height);
  for (int y = std::max(cursor.y, 0); y < y1; ++y)
    for (int x = std::max(cursor.x, 0); x < x1; ++x) screen.invert(x, y);
}

void TerminalScreen::Impl::escape() {
  ++i_;  // ESC
  if (at_end()) return;
  const char c = s_[i_++];
  if (c == 'P') {
    // Device control string: parameters, then the final byte; "p" opens ReGIS.
    while (!at_end() && static_cast<unsigned char>(peek()) >= 0x20 && static_cast<unsigned char>(peek()) <= 0x3f)
      ++i_;
    if (at_end()) return;
    const char final_byte = s_[i_++];
    if (final_byte == 'p') {
      st_.in_regis = true;
      command_ = 0;
    } else {
      while (!at_end() && !(peek() == esc && i_ + 1 < end() && s_[i_ + 1] == '\\')) ++i_;
    }
  } else if (c == '\\') {
    st_.in_regis = false;
  } else if (c == '[') {
    // Control sequence: parameters and intermediates up to a final byte.
    const std::size_t start = i_;
    while (!at_end()) {
      const auto b = static_cast<unsigned char>(s_[i_++]);
      if (b >= 0x40 && b <= 0x7e) {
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

void TerminalScreen::Impl::text_escape(char c) {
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
      text_.saved_line = text_.line;
      text_.saved_column = text_.column;
      text_.saved_rendition = text_.rendition;
      break;
    case '8':
      text_.move_to(text_.saved_line, text_.saved_column);
      text_.rendition = text_.saved_rendition;
      break;
    case 'c':
      snapshot_view();
      text_ = TextPlane{};
      break;
    default:
      break;
  }
}

namespace {

// Numeric parameters "n;n;...", an empty one 0; none for anything else.
std::optional<std::vector<int>> numeric_parameters(std::string_view params) {
  std::vector<int> p;
  int value = 0;
  bool any = false;
  for (const char ch : params) {
    if (ch >= '0' && ch <= '9') {
      value = std::min(value * 10 + (ch - '0'), 9999);
      any = true;
    } else if (ch == ';') {
      p.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else {
      return std::nullopt;  // intermediates: not one of these
    }
  }
  p.push_back(any ? value : 0);
  return p;
}

}  // namespace

// "\e[" parameters final: the cursor, erasing, the scrolling region and
// the rendition.  Private sequences ("\e[?...") show and hide the cursor;
// the rest change nothing on the text screen.
void TerminalScreen::Impl::control_sequence(std::string_view params, char final_byte) {
  if (!params.empty() && params[0] == '?') {
    private_sequence(params.substr(1), final_byte);
    return;
  }
  if (params == "!" && final_byte == 'p') {
    // Soft reset: the cursor shown, plain characters, the whole screen
    // scrolls, the saved cursor at home.
    text_.cursor_shown = true;
    text_.rendition = Rendition{};
    text_.top = 0;
    text_.bottom = text_lines - 1;
    text_.saved_line = text_.saved_column = 0;
    text_.saved_rendition = Rendition{};
    return;
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;
  const auto parsed = numeric_parameters(params);
  if (!parsed) return;
  const std::vector<int>& p = *parsed;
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
      t.move_to(std::min(t.line + arg(0, 1), t.line <= t.bottom ? t.bottom : text_lines - 1), t.column);
      break;
    case 'C':
      t.move_to(t.line, t.column + arg(0, 1));
      break;
    case 'D':
      t.move_to(t.line, t.column - arg(0, 1));
      break;
    case 'J':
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
    case 'm':
      select_rendition(p);
      break;
    case 'r': {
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

// "\e[?25h" shows the text cursor and "\e[?25l" hides it, among other
// modes set together.
void TerminalScreen::Impl::private_sequence(std::string_view params, char final_byte) {
  if (final_byte != 'h' && final_byte != 'l') return;
  const auto p = numeric_parameters(params);
  if (!p) return;
  for (const int mode : *p)
    if (mode == 25) text_.cursor_shown = final_byte == 'h';
}

// The renditions the terminal draws: bold, underline, blink and reverse,
// each with its reset, and 0 for all of them.  Others are ignored.
void TerminalScreen::Impl::select_rendition(const std::vector<int>& p) {
  Rendition& r = text_.rendition;
  for (const int n : p) {
    switch (n) {
      case 0: r = Rendition{}; break;
      case 1: r.bold = true; break;
      case 4: r.underline = true; break;
      case 5: r.blink = true; break;
      case 7: r.reverse = true; break;
      case 22: r.bold = false; break;
      case 24: r.underline = false; break;
      case 25: r.blink = false; break;
      case 27: r.reverse = false; break;
      default: break;
    }
  }
}

void TerminalScreen::Impl::text_byte(unsigned char b) {
  TextPlane& t = text_;
  switch (b) {
    case '\r':
      t.column = 0;
      t.wrap_pending = false;
      break;
    case '\n':
    case '\v':
    case '\f':
      if (line_feed_returns_) t.column = 0;
      t.line_feed();
      break;
    case '\b':
      if (t.column > 0) --t.column;
      t.wrap_pending = false;
      break;
    case '\t':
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
void TerminalScreen::Impl::snapshot_view() {
  if (!view_dirty_) return;
  view_dirty_ = false;
  if (!screen_.blank()) last_view_ = view();
}

}  // namespace vxhost
