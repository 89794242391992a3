// The stream as it arrives: pieces are read once they are whole, and what
// the terminal shows is taken from the screens they leave.
#include <string>

#include "host/screen/terminal_state.h"

namespace vxhost {

using namespace vt;

void TerminalScreen::Impl::feed(std::string_view bytes) {
  s_.append(bytes);
  for (;;) {
    if (skipping_ && !skip_cut()) break;
    if (i_ >= s_.size()) break;
    const ScanResult r = scan_unit();
    if (r == ScanResult::More) break;
    if (r == ScanResult::Whole) step();
    else cut_unit();
  }
  // Drop what has been read once it is most of the buffer.
  if (i_ > 65536 && i_ * 2 > s_.size()) drop_read(i_);
}

void TerminalScreen::Impl::finish() {
  // What is left of a piece cut at the limit ends with the stream.
  if (skipping_) {
    skipping_ = false;
    s_.clear();
    i_ = 0;
  }
  scan_.active = false;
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
// would.  Every ReGIS argument also ends at an escape.  The look for its
// end goes on where the last one stopped, and stops at the limit: a piece
// is never read from more than unit_limit bytes.
auto TerminalScreen::Impl::scan_unit() -> ScanResult {
  if (!scan_.active || scan_.start != i_) {
    using Kind = UnitScan::Kind;
    scan_ = UnitScan{};
    scan_.active = true;
    scan_.start = i_;
    scan_.next = i_ + 1;
    const char c = s_[i_];
    if (c == esc) {
      scan_.kind = Kind::Escape;
    } else if (!st_.in_regis) {
      return ScanResult::Whole;
    } else if (c == '[') {
      scan_.kind = Kind::Coordinate;
    } else if (c == '(') {
      if (command_ == 'F') return ScanResult::Whole;  // the figure's contents are read as they come
      scan_.kind = Kind::Group;
      scan_.depth = 1;
    } else if (c == '\'' || c == '"') {
      scan_.kind = Kind::Quoted;
      scan_.quote = c;
    } else if (c == '@') {
      scan_.kind = Kind::Macrograph;
    } else {
      return ScanResult::Whole;
    }
  }
  return advance_scan(i_ + unit_limit);
}

// Whether the byte at k may be looked at: not when it is at or past limit,
// or has not arrived; the answer to give then is kept in waiting.
bool TerminalScreen::Impl::scan_has(std::size_t k, std::size_t limit, ScanResult& waiting) {
  if (k >= limit) {
    waiting = ScanResult::TooLong;
    return false;
  }
  if (k >= s_.size()) {
    waiting = ScanResult::More;
    return false;
  }
  ++scanned_;
  return true;
}

// The scan of the current piece from where it stopped.  Whole: its end is
// in scan_.next; otherwise scan_.next is the byte to look at again.
auto TerminalScreen::Impl::advance_scan(std::size_t limit) -> ScanResult {
  using Kind = UnitScan::Kind;
  using Phase = UnitScan::Phase;
  UnitScan& u = scan_;
  std::size_t k = u.next;
  ScanResult waiting = ScanResult::More;
  const auto has = [&](std::size_t at) { return scan_has(at, limit, waiting); };
  const auto whole = [&](std::size_t end) {
    u.next = end;
    return ScanResult::Whole;
  };
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s_[at]); };
  switch (u.kind) {
    case Kind::Single:
      return whole(k);
    case Kind::Coordinate:
      for (; has(k); ++k)
        if (s_[k] == ']' || s_[k] == esc) return whole(s_[k] == esc ? k : k + 1);
      break;
    case Kind::Group:
    case Kind::Quoted:
      // A doubled mark continues a string: the mark is looked at again
      // until the byte after it is here.
      while (has(k)) {
        const char ch = s_[k];
        if (ch == esc) return whole(k);
        if (u.quote != 0) {
          if (ch != u.quote) {
            ++k;
            continue;
          }
          if (!has(k + 1)) break;
          if (s_[k + 1] == u.quote) {
            k += 2;
            continue;
          }
          u.quote = 0;
          ++k;
          if (u.kind == Kind::Quoted) return whole(k);
          continue;
        }
        ++k;
        if (ch == '\'' || ch == '"') u.quote = ch;
        else if (ch == '(') ++u.depth;
        else if (ch == ')' && --u.depth <= 0) return whole(k);
      }
      break;
    case Kind::Macrograph:
      // "@" and a letter invokes; "@:" defines, up to "@;".
      if (u.phase == Phase::Start) {
        if (!has(k)) break;
        if (s_[k] != ':') return whole(k + 1);
        u.phase = Phase::Definition;
        ++k;
      }
      while (has(k)) {
        if (s_[k] == esc) return whole(k);
        if (s_[k] == '@') {
          if (!has(k + 1)) break;
          if (s_[k + 1] == ';') return whole(k + 2);
        }
        ++k;
      }
      break;
    case Kind::Escape:
      while (has(k)) {
        const unsigned char b = byte(k);
        switch (u.phase) {
          case Phase::Start:
            if (b == 'P') {
              u.phase = Phase::DcsParameters;
              ++k;
            } else if (b == '[') {
              u.phase = Phase::ControlSequence;
              ++k;
            } else {
              u.phase = Phase::Intermediates;  // this byte may be the final one
            }
            continue;
          case Phase::DcsParameters:
            if (b >= 0x20 && b <= 0x3f) {
              ++k;
              continue;
            }
            // "p" opens ReGIS, read as it comes; any other string is
            // skipped to its terminator, and so is a cut one.
            if (b == 'p' && !u.cut) return whole(k + 1);
            u.phase = Phase::DcsBody;
            ++k;
            continue;
          case Phase::DcsBody:
            if (b == esc) {
              if (!has(k + 1)) {
                u.next = k;
                return waiting;
              }
              if (s_[k + 1] == '\\') return whole(k);
            }
            ++k;
            continue;
          case Phase::ControlSequence:
            if (b >= 0x40 && b <= 0x7e) return whole(k + 1);
            ++k;
            continue;
          case Phase::Intermediates:
          case Phase::Definition:
            if (b < 0x20 || b > 0x2f) return whole(k + 1);
            ++k;
            continue;
        }
      }
      break;
  }
  u.next = k;
  return waiting;
}

// A piece longer than the limit: its first unit_limit bytes are read as if
// the stream broke off there, and what follows, up to the piece's own end,
// is skipped as it arrives.
void TerminalScreen::Impl::cut_unit() {
  cut_ = i_ + unit_limit;
  step();
  cut_ = std::string::npos;
  scan_.cut = true;
  skipping_ = true;
  i_ = scan_.next;
}

// While a cut piece is skipped: true once its end has arrived, the read
// position then just past it; otherwise all that arrived is dropped.
bool TerminalScreen::Impl::skip_cut() {
  const ScanResult r = advance_scan(std::string::npos);
  i_ = scan_.next;
  if (r == ScanResult::Whole) {
    skipping_ = false;
    scan_.active = false;
    return true;
  }
  drop_read(i_);
  return false;
}

// Forget the first n bytes of the buffer, all of them read.
void TerminalScreen::Impl::drop_read(std::size_t n) {
  if (!skipping_ && scan_.start != i_) scan_.active = false;
  s_.erase(0, n);
  i_ -= n;
  if (scan_.active) {
    scan_.start = scan_.start >= n ? scan_.start - n : 0;
    scan_.next -= n;
  }
}

// Just past the group that opens at k, nested groups and strings
// included; npos while it is incomplete.
std::size_t TerminalScreen::Impl::group_end(std::size_t k) const {
  int depth = 0;
  char quote = 0;
  for (; k < end(); ++k) {
    const char ch = s_[k];
    if (ch == esc) return k;
    if (quote != 0) {
      if (ch == quote) {
        if (k + 1 >= end()) return std::string::npos;
        if (s_[k + 1] == quote) ++k;
        else quote = 0;
      }
      continue;
    }
    if (ch == '\'' || ch == '"') quote = ch;
    if (ch == '(') ++depth;
    if (ch == ')' && --depth <= 0) return k + 1;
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
std::optional<TextCursor> TerminalScreen::text_cursor() const { return impl_->text_cursor(); }
std::size_t TerminalScreen::scanned_bytes() const { return impl_->scanned_bytes(); }
std::size_t TerminalScreen::buffered_bytes() const { return impl_->buffered_bytes(); }

RegisPicture render_regis(std::string_view stream) {
  TerminalScreen screen;
  screen.feed(stream);
  screen.finish();
  return screen.picture();
}

}  // namespace vxhost
