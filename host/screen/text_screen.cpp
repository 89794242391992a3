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

Screen TerminalScreen::Impl::view() const {
  Screen whole = screen_;
  for (int l = 0; l < text_lines; ++l) {
    for (int c = 0; c < text_columns; ++c) {
      const unsigned char ch = text_.cell(l, c);
      if (ch == ' ') continue;
      const CellGlyph& g = cell_glyph(ch);
      const int x0 = c * whole.width / text_columns, y0 = l * text_cell_height;
      for (int y = 0; y < text_cell_height; ++y)
        for (int x = 0; x < text_cell_width; ++x)
          if (g.at(x, y) && x0 + x < whole.width)
            whole.pixels[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(whole.width) +
                         static_cast<std::size_t>(x0 + x)] = text_register;
    }
  }
  return whole;
}

std::string TerminalScreen::Impl::text_line(int line) const {
  std::string text;
  for (int c = 0; c < text_columns; ++c) text.push_back(static_cast<char>(text_.cell(line, c)));
  return text;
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
      while (!at_end() && !(peek() == esc && i_ + 1 < s_.size() && s_[i_ + 1] == '\\')) ++i_;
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
      break;
    case '8':
      text_.move_to(text_.saved_line, text_.saved_column);
      break;
    case 'c':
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
void TerminalScreen::Impl::control_sequence(std::string_view params, char final_byte) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return;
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
      return;  // intermediates: not one of these
    }
  }
  p.push_back(any ? value : 0);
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
