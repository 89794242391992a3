// The stream as it arrives: pieces are read once they are whole, and what
// the terminal shows is taken from the screens they leave.
#include <string>

#include "host/screen/terminal_state.h"

namespace vxhost {

using namespace vt;

void TerminalScreen::Impl::feed(std::string_view bytes) {
  s_.append(bytes);
  while (i_ < s_.size() && unit_ready()) step();
  // Drop what has been read once it is most of the buffer.
  if (i_ > 65536 && i_ * 2 > s_.size()) {
    s_.erase(0, i_);
    i_ = 0;
  }
}

void TerminalScreen::Impl::finish() {
  while (i_ < s_.size()) step();
  s_.clear();
  i_ = 0;
}

void TerminalScreen::Impl::step() {
  if (s_[i_] == esc) {
    escape();
  } else if (!st_.in_regis) {
    text_byte(static_cast<unsigned char>(s_[i_++]));
  } else {
    regis_step();
  }
}

RegisPicture TerminalScreen::Impl::picture() const {
  RegisPicture picture;
  picture.screen = screen_;
  picture.shown = screen_.blank() && last_drawn_ ? *last_drawn_ : screen_;
  picture.whole = view();
  picture.whole_shown = screen_.blank() && last_view_ ? *last_view_ : picture.whole;
  return picture;
}

PixelPoint TerminalScreen::Impl::graphics_position() const {
  const Point p = to_pixel(st_.position);
  return {static_cast<int>(std::lround(std::clamp(p.x, 0.0, screen_.width - 1.0))),
          static_cast<int>(std::lround(std::clamp(p.y, 0.0, screen_.height - 1.0)))};
}

// Whether the instruction or sequence at the read position is all in the
// buffer, so that reading it now gives what reading the whole stream
// would.  Every argument also ends at an escape.
bool TerminalScreen::Impl::unit_ready() const {
  const char c = s_[i_];
  if (c == esc) return escape_ready();
  if (!st_.in_regis) return true;
  switch (c) {
    case '[':
      return s_.find_first_of("]\x1b", i_ + 1) != std::string::npos;
    case '(':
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

bool TerminalScreen::Impl::escape_ready() const {
  if (i_ + 1 >= s_.size()) return false;
  const char c = s_[i_ + 1];
  std::size_t k = i_ + 2;
  if (c == 'P') {
    while (k < s_.size() && static_cast<unsigned char>(s_[k]) >= 0x20 && static_cast<unsigned char>(s_[k]) <= 0x3f) ++k;
    if (k >= s_.size()) return false;
    return s_[k] == 'p' || s_.find("\x1b\\", k + 1) != std::string::npos;
  }
  if (c == '[') {
    for (; k < s_.size(); ++k)
      if (static_cast<unsigned char>(s_[k]) >= 0x40 && static_cast<unsigned char>(s_[k]) <= 0x7e) return true;
    return false;
  }
  for (k = i_ + 1; k < s_.size(); ++k)
    if (static_cast<unsigned char>(s_[k]) < 0x20 || static_cast<unsigned char>(s_[k]) > 0x2f) return true;
  return false;
}

// Just past a quoted string that starts at k (a doubled mark continues
// it); npos while the buffer cannot tell yet.  At an escape the string
// ends.
std::size_t TerminalScreen::Impl::quoted_end(std::size_t k) const {
  const char quote = s_[k++];
  for (; k < s_.size(); ++k) {
    if (s_[k] == esc) return k;
    if (s_[k] != quote) continue;
    if (k + 1 >= s_.size()) return std::string::npos;
    if (s_[k + 1] != quote) return k + 1;
    ++k;
  }
  return std::string::npos;
}

// Just past the group that opens at k, nested groups and strings
// included; npos while it is incomplete.
std::size_t TerminalScreen::Impl::group_end(std::size_t k) const {
  int depth = 0;
  while (k < s_.size()) {
    const char ch = s_[k];
    if (ch == esc) return k;
    if (ch == '\'' || ch == '"') {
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

TerminalScreen::TerminalScreen(bool line_feed_returns) : impl_(std::make_unique<Impl>(line_feed_returns)) {}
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
  screen.finish();
  return screen.picture();
}

}  // namespace vxhost
