// The PCL page reader: a decoder of the escape sequences the driver's
// LaserJet back-end writes, painting raster rows and rectangle fills into a
// 300 dpi page.
#include "host/formats/pcl_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/client/shown.h"

namespace vxhost {

namespace {

constexpr char kEsc = '\033';

// Sizes are stored for portrait only; size_page swaps them for landscape and picks the matching
// left offset.
struct Paper {
  int code;
  int width, height;   // physical portrait size, 300 dpi dots
  int left_portrait;   // logical page offset from the paper's left edge
  int left_landscape;
};

constexpr Paper kPapers[] = {
    {2, 2550, 3300, 75, 60},   // letter
    {3, 2550, 4200, 75, 60},   // legal
    {26, 2480, 3508, 71, 59},  // A4
    {1, 2175, 3150, 75, 60},   // executive
};

// An unknown code gives the first entry, letter, and size_page then reports letter's code instead
// of the one in the file.
const Paper& paper_of(int code) {
  for (const Paper& p : kPapers) {
    if (p.code == code) return p;
  }
  return kPapers[0];
}

// An 8 by 8 ordered-dither threshold, for painting shadings.
constexpr int kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Reads the bytes once, with pos_ as the only read position: the parsing methods consume input
// through it and the commands change the state below. Marks reach the page through paint, which
// needs the page to be sized first; drawing() sees to that. Pages after the first are still parsed
// but not painted, so an error there makes the whole decoding fail.
class Decoder {
 public:
  Decoder(std::string_view bytes, PclPage& page, std::string& error) : in_(bytes), page_(page), error_(error) {}

  bool run() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == kEsc) {
        if (!escape()) return false;
      } else if (c == '\f') {
        end_page();
      } else {
        return fail("unexpected byte outside an escape sequence");
      }
    }
    // A file with neither marks nor a page end still gets a blank page of the chosen paper, with
    // pages left at 0.
    if (!sized_) size_page();
    return true;
  }

 private:
  bool fail(const std::string& what) {
    char where[64];
    // pos_ is already past the byte just read, so one is taken off; offsets count from 0.
    std::snprintf(where, sizeof where, " at byte %zu", pos_ > 0 ? pos_ - 1 : 0);
    error_ = shown_bytes(what) + where;  // what may quote the file's bytes
    return false;
  }

  bool escape() {
    if (pos_ >= in_.size()) return fail("escape at the end of the file");
    const char c = in_[pos_++];
    if (c >= 0x21 && c <= 0x2f) return parameterized(c);
    if (c == 'E') {
      // Only a page with marks is ended by a reset, so a reset at the start of a file or right
      // after a form feed adds no empty page.
      if (marked_) end_page();
      paper_ = 2;
      landscape_ = false;
      raster_ = false;
      return true;
    }
    if (c == '9') return true;
    return fail(std::string("unsupported two-character escape ") + c);
  }

  // Handles combined sequences: a lower-case final letter runs its command and keeps family and
  // group for the next value, an upper-case one ends the sequence. ESC*p100x200Y runs X with 100
  // and then Y with 200.
  bool parameterized(char family) {
    if (pos_ >= in_.size()) return fail("truncated escape sequence");
    const char group = in_[pos_++];
    if (group < 0x60 || group > 0x7e) return fail("malformed escape sequence");
    for (;;) {
      bool has_value = false;
      bool negative = false;
      long value = 0;
      if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) negative = in_[pos_++] == '-';
      while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
        // The cap keeps the next value * 10 inside a 32-bit long, and the result inside the int
        // that command casts it to.
        value = std::min(value * 10 + (in_[pos_++] - '0'), 100000000L);
        has_value = true;
      }
      // A fraction is read but dropped: 12.7 counts as 12.
      if (pos_ < in_.size() && in_[pos_] == '.') {
        ++pos_;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
      }
      if (pos_ >= in_.size()) return fail("truncated escape sequence");
      const char p = in_[pos_++];
      const bool last = p >= 0x40 && p <= 0x5e;
      if (!last && !(p >= 0x60 && p <= 0x7e)) return fail("malformed escape sequence");
      const char upper = last ? p : static_cast<char>(p - 0x20);
      // The W command also consumes the binary row after its letter, so pos_ may have moved well
      // beyond the sequence when this returns.
      if (!command(family, group, upper, negative ? -value : value, has_value)) return false;
      if (last) return true;
    }
  }

  bool command(char family, char group, char p, long v, bool has_value) {
    const int value = static_cast<int>(v);
    if (family == '&' && group == 'l') {
      if (p == 'A') {
        // Once the page has a mark its paper and orientation are settled; a later change is
        // accepted but has no effect until the page ends.
        if (!marked_) paper_ = value;
        return true;
      }
      if (p == 'O') {
        if (value != 0 && value != 1) return unsupported(family, group, p, v);
        if (!marked_) landscape_ = value == 1;
        return true;
      }
      if (p == 'E') return true;
    } else if (family == '*' && group == 't' && p == 'R') {
      // These all divide 300 evenly, so raster_row gets a whole number of units per dot: 4, 3, 2
      // or 1.
      if (value != 75 && value != 100 && value != 150 && value != 300) return unsupported(family, group, p, v);
      resolution_ = value;
      page_.resolution = value;
      return true;
    } else if (family == '*' && group == 'p') {
      if (p == 'X') {
        cursor_x_ = value;
        return true;
      }
      if (p == 'Y') {
        cursor_y_ = value;
        return true;
      }
    } else if (family == '*' && group == 'r') {
      if (p == 'A') {
        start_raster(has_value ? value : 0);
        return true;
      }
      if (p == 'B' || p == 'C') {
        raster_ = false;
        return true;
      }
    } else if (family == '*' && group == 'b') {
      // Only mode 0, plain uncompressed rows, is read; raster_row takes the data bytes as they
      // are.
      if (p == 'M') return value == 0 ? true : unsupported(family, group, p, v);
      if (p == 'W') return raster_row(value);
    } else if (family == '*' && group == 'c') {
      switch (p) {
        case 'A': rect_w_ = value; return true;
        case 'B': rect_h_ = value; return true;
        case 'G': fill_id_ = value; return true;
        case 'P': return rect_fill(value);
        default: break;
      }
    }
    return unsupported(family, group, p, v);
  }

  bool unsupported(char family, char group, char p, long v) {
    char text[80];
    std::snprintf(text, sizeof text, "unsupported command ESC %c %c %ld %c", family, group, v, p);
    return fail(text);
  }

  // Called while sized_ is false, so the first page fixes the dimensions for good. Landscape
  // letter becomes 3300 by 2550 with a left offset of 60.
  void size_page() {
    const Paper& paper = paper_of(paper_);
    page_.paper = paper.code;
    page_.landscape = landscape_;
    page_.width = landscape_ ? paper.height : paper.width;
    page_.height = landscape_ ? paper.width : paper.height;
    page_.left = landscape_ ? paper.left_landscape : paper.left_portrait;
    page_.ink.assign(static_cast<std::size_t>(page_.width) * static_cast<std::size_t>(page_.height), 0);
    sized_ = true;
  }

  // Marks go to the first page only.
  bool drawing() {
    // Set on later pages too: a reset then still counts them as pages, although nothing is
    // painted.
    marked_ = true;
    if (page_.pages > 0) return false;
    if (!sized_) size_page();
    return true;
  }

  // A form feed on an unmarked first page still has to give it a size. Raising pages above 0 is
  // what stops drawing() from letting further marks through.
  void end_page() {
    if (!sized_) size_page();
    ++page_.pages;
    marked_ = false;
    raster_ = false;
  }

  // Adds the logical page's offset to x and clips to the page, so callers may pass areas that lie
  // partly or wholly outside. With ink false it clears dots that were black.
  void paint(long x0, long y0, long x1, long y1, bool ink) {  // PCL units, [x0, x1) by [y0, y1)
    x0 += page_.left;
    x1 += page_.left;
    x0 = std::max(x0, 0L);
    y0 = std::max(y0, 0L);
    x1 = std::min<long>(x1, page_.width);
    y1 = std::min<long>(y1, page_.height);
    for (long y = y0; y < y1; ++y) {
      for (long x = x0; x < x1; ++x) {
        page_.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(page_.width) + static_cast<std::size_t>(x)] =
            ink ? 1 : 0;
      }
    }
  }

  // Mode 1 starts the rows at the cursor's x, any other at the logical page's left edge; y comes
  // from the cursor in both cases.
  void start_raster(int mode) {
    raster_ = true;
    raster_x_ = mode == 1 ? cursor_x_ : 0;
    raster_y_ = cursor_y_;
  }

  // Raster rows run along the physical portrait page: across in portrait,
  // down in landscape, where successive rows step to the left.
  bool raster_row(int n) {
    // The sign is tested first, as a negative count cast to size_t would be huge. pos_ never
    // exceeds the size, so the subtraction cannot wrap.
    if (n < 0 || static_cast<std::size_t>(n) > in_.size() - pos_) return fail("truncated raster data");
    if (!raster_) start_raster(0);
    const std::string_view row = in_.substr(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    const int step = 300 / resolution_;
    // The data has been skipped above and the row position advances below even when nothing may be
    // painted, which keeps the parser in step on later pages.
    if (drawing()) {
      for (std::size_t i = 0; i < row.size() * 8; ++i) {
        // The top bit is the first dot: 0xA0 sets dots 0 and 2, which at 75 dpi (step 4) cover
        // units 0 to 3 and 8 to 11.
        if (((static_cast<unsigned char>(row[i / 8]) << (i % 8)) & 0x80u) == 0) continue;
        const long along = static_cast<long>(i) * step;
        if (landscape_) {
          // Rows advance to the left: a dot covers the step of units that
          // ends at the row's position.
          paint(raster_x_ - step + 1, raster_y_ + along, raster_x_ + 1, raster_y_ + along + step, true);
        } else {
          paint(raster_x_ + along, raster_y_, raster_x_ + along + step, raster_y_ + step, true);
        }
      }
    }
    // In landscape with step 4, a row at x 100 covers 97 to 100 and the next, at 96, covers 93 to
    // 96, so rows meet without gap or overlap.
    if (landscape_) {
      raster_x_ -= step;
    } else {
      raster_y_ += step;
    }
    return true;
  }

  bool rect_fill(int pattern) {
    if (pattern != 0 && pattern != 1 && pattern != 2) return unsupported('*', 'c', 'P', pattern);
    PclRect r{cursor_x_, cursor_y_, rect_w_, rect_h_, fill_id_, pattern};
    if (!drawing()) return true;
    page_.rects.push_back(r);
    // A printer takes sizes of 0 to 32767 only and ignores the fill otherwise.
    if (r.width < 0 || r.height < 0 || r.width > 32767 || r.height > 32767) return true;
    // Only the part on the page is painted.
    const long x0 = std::max<long>(r.x, -page_.left), y0 = std::max<long>(r.y, 0);
    // The limits are in logical units, since paint adds the left offset again: on portrait letter
    // the right one is 2550 - 75 = 2475. Clipping here also bounds the dither loops by the page,
    // however large the rectangle.
    const long x1 = std::min<long>(r.x + static_cast<long>(r.width), page_.width - page_.left);
    const long y1 = std::min<long>(r.y + static_cast<long>(r.height), page_.height);
    // Pattern 0 fills with black and pattern 1 with white, erasing what lies below.
    if (pattern != 2) {
      paint(x0, y0, x1, y1, pattern == 0);
      return true;
    }
    // A shading: an ordered dither with the requested share of black dots.
    const int threshold = std::clamp(fill_id_, 0, 100) * 64;
    for (long y = y0; y < y1; ++y) {
      for (long x = x0; x < x1; ++x) {
        const long px = x + page_.left;
        // A shading of 50 gives the threshold 3200, so matrix entries 0 to 31 pass, half of the
        // 64; 0 paints nothing and 100 everything. Other dots keep their ink. Indexing by page
        // position lets the patterns of adjoining rectangles line up.
        if (kBayer8[((px % 8) + 8) % 8][((y % 8) + 8) % 8] * 100 < threshold) paint(x, y, x + 1, y + 1, true);
      }
    }
    return true;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  PclPage& page_;
  std::string& error_;

  int paper_ = 2;
  bool landscape_ = false;
  bool sized_ = false;
  bool marked_ = false;  // the current page has marks
  int resolution_ = 75;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool raster_ = false;
  // Where the next raster row goes; it advances apart from the cursor, which rows leave alone.
  long raster_x_ = 0, raster_y_ = 0;
  int rect_w_ = 0, rect_h_ = 0, fill_id_ = 0;
};

}  // namespace

// The page is cleared first; after a failure it holds whatever was painted before the error.
bool decode_pcl(std::string_view bytes, PclPage& page, std::string& error) {
  page = PclPage{};
  error.clear();
  Decoder decoder(bytes, page, error);
  return decoder.run();
}

}  // namespace vxhost
