// The graphics plane: the addressing, pixels in the writing mode, lines,
// fills and the moves of the current position.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/screen/terminal_state.h"

namespace vxhost {

using namespace vt;

Point TerminalScreen::Impl::to_pixel(Point p) const {
  return {(p.x - st_.upper_left.x) * scale_x(), (p.y - st_.upper_left.y) * scale_y()};
}

// The plane is 768 pixels wide only when the x span is exactly 767, as from 0 to 767, and 800
// otherwise. At an unchanged width the pixels stay and only the addressing changes. Narrowing cuts
// columns on the right; widening adds some in the plane's background.
void TerminalScreen::Impl::set_addressing(Point ul, Point lr) {
  st_.upper_left = ul;
  st_.lower_right = lr;
  const int width = std::fabs(lr.x - ul.x) == 767 ? 768 : 800;
  if (width == screen_.width) return;
  Screen resized = screen_;
  resized.width = width;
  resized.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(resized.height), screen_.background);
  const int keep = std::min(width, screen_.width);
  for (int y = 0; y < screen_.height; ++y)
    std::copy_n(screen_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen_.width, keep,
                resized.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  screen_ = std::move(resized);
}

// The last drawing is saved before the fill overwrites the pixels. A second erase with nothing
// drawn in between leaves last_drawn_ alone, so the earlier picture survives it.
void TerminalScreen::Impl::erase() {
  snapshot_view();
  if (drawn_since_erase_ && !screen_.blank()) last_drawn_ = screen_;
  drawn_since_erase_ = false;
  screen_.background = st_.background;
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), screen_.background);
}

// Write one pixel whose pattern bit is on (or off, which only the
// replace mode writes): the writing register, the background's where the
// mode erases, every plane inverted where it complements.
void TerminalScreen::Impl::write_pixel(int x, int y, bool on) {
  if (x < 0 || y < 0 || x >= screen_.width || y >= screen_.height) return;
  std::uint8_t& p = screen_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen_.width) +
                                static_cast<std::size_t>(x)];
  // An off pixel counts too, even where the mode leaves it unchanged; erase() also tests for a
  // blank plane.
  drawn_since_erase_ = true;
  view_dirty_ = true;
  switch (st_.mode) {
    case WriteMode::Overlay:
      if (on) p = st_.writing;
      break;
    case WriteMode::Replace:
      p = on ? st_.writing : st_.background;
      break;
    case WriteMode::Complement:
      if (on) p ^= screen_registers - 1;
      break;
    case WriteMode::Erase:
      if (on) p = st_.background;
      break;
  }
}

bool TerminalScreen::Impl::pattern_bit() {
  // Bits run from the highest down, each held for pattern_multiplier calls: with a multiplier of
  // 2, calls 0 and 1 read bit 7, calls 2 and 3 bit 6. Both divisors must be nonzero. vector_to()
  // does not reset the count, so the pattern runs on from one vector to the next.
  const long bit = (st_.pattern_step++ / st_.pattern_multiplier) % st_.pattern_length;
  return (st_.pattern >> (7 - bit)) & 1;
}

// Clip the segment to a margin around the screen so that far-away
// coordinates cost nothing; false when nothing of it is left.
bool TerminalScreen::Impl::clip(Point& a, Point& b) const {
  const double xmin = -2, ymin = -2, xmax = screen_.width + 1, ymax = screen_.height + 1;
  // t0 and t1 bound the part kept, as fractions of the segment; edges it enters raise t0, edges it
  // leaves lower t1. From x = -102 to 98 at y = 10, the left edge at -2 gives t0 = 100 / 200 =
  // 0.5, so a.x becomes -2.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - xmin, xmax - a.x, a.y - ymin, ymax - a.y};
  for (int k = 0; k < 4; ++k) {
    // Parallel to this edge: the sign of q alone tells inside from outside, and there is no
    // crossing to divide for.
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

bool TerminalScreen::Impl::shade_on(int x, int y) const {
  if (st_.shading != Shading::Character) return true;
  // The remainder of a negative coordinate is negative or zero in C++, so a cell is added: with 9
  // columns, -1 becomes 8.
  const int cx = ((x % glyph_cell_width) + glyph_cell_width) % glyph_cell_width;
  const int cy = ((y % glyph_cell_height) + glyph_cell_height) % glyph_cell_height;
  return st_.shade_mask.on[static_cast<std::size_t>(cy * glyph_cell_width + cx)] != 0;
}

// Fill the contours (even-odd) with the shading, boundary included.
void TerminalScreen::Impl::fill_contours(std::vector<std::vector<Point>> contours) {
  // A lone point is what a move inside the figure leaves behind.
  std::erase_if(contours, [](const std::vector<Point>& c) { return c.size() < 2; });
  double ymin = 1e300, ymax = -1e300;
  for (const auto& c : contours)
    for (const Point& p : c) {
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  // With no contour left, the bounds still hold their starting values.
  if (ymin > ymax) return;
  const int row_first = std::max(0, static_cast<int>(std::ceil(ymin)));
  const int row_last = std::min(screen_.height - 1, static_cast<int>(std::floor(ymax)));
  std::vector<double> crossings;
  for (int y = row_first; y <= row_last; ++y) {
    crossings.clear();
    for (const auto& c : contours) {
      for (std::size_t k = 0; k < c.size(); ++k) {
        const Point a = c[k], b = c[(k + 1) % c.size()];
        // Counting one end of an edge and not the other makes a corner the outline passes through
        // count once, and a peak twice or not at all, so crossings pair up. Level edges do not
        // count, which also keeps the divisor nonzero.
        if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y))
          crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      // Crossings at 10.2 and 13.7 fill columns 10 to 14.
      const int x0 = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
      const int x1 = std::min(screen_.width - 1, static_cast<int>(std::floor(crossings[k + 1] + 0.5)));
      for (int x = x0; x <= x1; ++x) write_pixel(x, y, shade_on(x, y));
    }
  }
  // The outline supplies what the scan leaves out, such as a level bottom edge.
  for (const auto& c : contours)
    for (std::size_t k = 0; k < c.size(); ++k)
      raster_line(c[k], c[(k + 1) % c.size()], [&](int x, int y) { write_pixel(x, y, shade_on(x, y)); });
}

void TerminalScreen::Impl::move_to(Point p) {
  st_.position = p;
  if (st_.fill_depth > 0) st_.contours.push_back({to_pixel(p)});
}

// Inside a fill the vector only extends the current contour; its pixels wait for end_fill().
void TerminalScreen::Impl::vector_to(Point p) {
  const Point from = st_.position;
  st_.position = p;
  if (st_.fill_depth > 0) {
    if (st_.contours.empty()) st_.contours.push_back({to_pixel(from)});
    st_.contours.back().push_back(to_pixel(p));
    return;
  }
  const Point a = to_pixel(from), b = to_pixel(p);
  raster_line(a, b, [&](int x, int y) { write_pixel(x, y, pattern_bit()); });
  if (st_.shading != Shading::Off) {
    // Only the y of this point is used. If the vector crosses the reference line, the even-odd
    // rule shades the triangles on both sides.
    const double ref = to_pixel(Point{from.x, st_.shade_reference_y}).y;
    fill_contours({{a, b, Point{b.x, ref}, Point{a.x, ref}}});
  }
}

// Nested fills share one set of contours: only the outermost call starts it, with the current
// position as first point.
void TerminalScreen::Impl::begin_fill() {
  if (st_.fill_depth++ == 0) st_.contours = {{to_pixel(st_.position)}};
}

void TerminalScreen::Impl::end_fill() {
  // An inner end just lowers the depth. Each call must match a begin_fill().
  if (--st_.fill_depth > 0) return;
  const auto contours = std::move(st_.contours);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  st_.contours.clear();
  fill_contours(contours);
}

}  // namespace vxhost
