/*
 * Turns a grey picture into a sixel string and reads such strings back. The encoder first walks
 * the bands of six rows to find the columns to paint and the grey levels in them, then gives those
 * levels register numbers, and only then writes the bands, one pass for each level present. The
 * decoder gathers painted dots while it reads and lays them out once the size is known. Finding
 * the strings in a longer stream is a separate step, whose results can go straight to the decoder.
 */
#include "host/formats/sixel.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vxhost {

namespace {

constexpr char esc = '\x1b';

// Adding 127 before the division rounds to the nearest percent: 200 gives 20127 / 255 = 78.
int percent(std::uint8_t grey) { return (grey * 100 + 127) / 255; }

// One colour's sixels of a band: runs of four or more are counted, and the
// empty sixels at the end are left out.
void put_runs(std::string& out, const std::vector<std::uint8_t>& codes) {
  std::size_t end = codes.size();
  while (end > 0 && codes[end - 1] == 0) --end;
  for (std::size_t x = 0; x < end;) {
    std::size_t run = 1;
    while (x + run < end && codes[x + run] == codes[x]) ++run;
    const char c = static_cast<char>('?' + codes[x]);
    // A count pays only from four on: "!4~" is shorter than "~~~~", while "!3~" is as long as
    // "~~~".
    if (run >= 4) {
      out += '!';
      out += std::to_string(run);
      out += c;
    } else {
      out.append(run, c);
    }
    x += run;
  }
}

}  // namespace

std::string encode_sixel(const GreyImage& image, const GreyImage* previous) {
  const int w = image.width, h = image.height;
  const auto width = static_cast<std::size_t>(std::max(w, 0));
  const bool whole = previous == nullptr || previous->width != w || previous->height != h ||
                     previous->pixels.size() != image.pixels.size();
  auto at = [&](const GreyImage& g, int x, int y) {
    return g.pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
  };
  // The columns each band paints, first to last (first > last: none).
  struct Span {
    int first, last;
  };
  std::vector<Span> spans;
  std::array<bool, 256> used{};
  bool any = false;
  for (int top = 0; top < h; top += 6) {
    const int rows = std::min(6, h - top);
    Span span{0, w - 1};
    if (!whole) {
      // An empty span to start with: the first change at column x turns it into {x, x}, and a band
      // without changes stays first > last.
      span = {w, -1};
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < w; ++x)
          if (at(image, x, top + r) != at(*previous, x, top + r)) {
            span.first = std::min(span.first, x);
            span.last = std::max(span.last, x);
          }
    }
    for (int r = 0; r < rows; ++r)
      for (int x = span.first; x <= span.last; ++x) used[at(image, x, top + r)] = true;
    any = any || span.first <= span.last;
    spans.push_back(span);
  }
  // A whole picture is still written when it has no pixels, so only an update can come back empty.
  if (!whole && !any) return {};

  // A register for each grey level painted, in the order of the levels.
  std::array<int, 256> reg{};
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ";" + std::to_string(h);
  int registers = 0;
  for (int level = 0; level < 256; ++level) {
    if (!used[static_cast<std::size_t>(level)]) continue;
    // Registers are numbered without gaps: a picture of greys 30 and 200 uses 0 for 30 and 1 for
    // 200.
    reg[static_cast<std::size_t>(level)] = registers;
    const std::string p = std::to_string(percent(static_cast<std::uint8_t>(level)));
    out += "#" + std::to_string(registers) + ";2;" + p + ";" + p + ";" + p;
    ++registers;
  }
  std::vector<std::uint8_t> codes(width);
  for (std::size_t band = 0; band < spans.size(); ++band) {
    // The line advance is written for skipped bands too, or the bands after them would land too
    // high.
    if (band > 0) out += '-';
    const Span span = spans[band];
    if (span.first > span.last) continue;
    const int top = static_cast<int>(band) * 6;
    const int rows = std::min(6, h - top);
    std::array<bool, 256> in_band{};
    for (int r = 0; r < rows; ++r)
      for (int x = span.first; x <= span.last; ++x) in_band[at(image, x, top + r)] = true;
    bool first_colour = true;
    for (int level = 0; level < 256; ++level) {
      if (!in_band[static_cast<std::size_t>(level)]) continue;
      // The columns before the span stay empty: nothing painted there.
      std::fill(codes.begin(), codes.end(), 0);
      for (int x = span.first; x <= span.last; ++x) {
        std::uint8_t bits = 0;
        // The top row is the lowest bit: rows 0 and 2 give 1 + 4 = 5, which put_runs writes as '?'
        // + 5 = 'D'.
        for (int r = 0; r < rows; ++r)
          if (at(image, x, top + r) == level) bits = static_cast<std::uint8_t>(bits | (1 << r));
        codes[static_cast<std::size_t>(x)] = bits;
      }
      // Back to the left edge, so that the next level overprints the same band.
      if (!first_colour) out += '$';
      first_colour = false;
      out += "#" + std::to_string(reg[static_cast<std::size_t>(level)]);
      put_runs(out, codes);
    }
  }
  out += "\x1b\\";
  return out;
}

// The caller must keep x and y inside the image. The three percents add up to at most 300 for
// colours within 0 to 100, hence the 150; a grey of exactly 50 percent is not lit.
bool SixelImage::lit(int x, int y) const {
  const int c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  if (c < 0) return false;
  const auto& rgb = colours[static_cast<std::size_t>(c)];
  return rgb[0] + rgb[1] + rgb[2] > 150;
}

std::optional<SixelImage> decode_sixel(std::string_view s) {
  if (s.size() < 2 || s[0] != esc || s[1] != 'P') return std::nullopt;
  std::size_t i = 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i >= s.size() || s[i] != 'q') return std::nullopt;
  ++i;
  SixelImage image;
  // Painted dots as they come; the picture is laid out at the end.
  struct Dot {
    int x, y, colour;
  };
  std::vector<Dot> dots;
  int declared_w = 0, declared_h = 0;
  int x = 0, band = 0, colour = 0;
  // Reads a list such as "12;;5" as 12, 0, 5. The result has at least one element, so the callers
  // may use n[0] unasked.
  auto numbers = [&]() {
    std::vector<long> n;
    long v = 0;
    bool any = false;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
      if (s[i] == ';') {
        n.push_back(any ? v : 0);
        v = 0;
        any = false;
      } else {
        // The cap keeps a long row of digits from overflowing.
        v = std::min<long>(v * 10 + (s[i] - '0'), 1 << 20);
        any = true;
      }
      ++i;
    }
    n.push_back(any ? v : 0);
    return n;
  };
  auto paint = [&](char c, long count) {
    const int bits = c - '?';
    // The column advances even when no bit is set, which is how empty sixels move the later ones
    // right.
    for (long k = 0; k < count; ++k, ++x)
      for (int r = 0; r < 6; ++r)
        if (bits & (1 << r)) dots.push_back({x, band * 6 + r, colour});
  };
  while (i < s.size() && s[i] != esc) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      const auto n = numbers();
      if (n.size() >= 4) {
        declared_w = static_cast<int>(std::min<long>(n[2], 4096));
        declared_h = static_cast<int>(std::min<long>(n[3], 4096));
      }
    } else if (c == '#') {
      ++i;
      const auto n = numbers();
      // The clamp keeps the register a valid index into colours.
      colour = static_cast<int>(std::clamp<long>(n[0], 0, 255));
      if (n.size() >= 5) {
        auto& rgb = image.colours[static_cast<std::size_t>(colour)];
        for (int k = 0; k < 3; ++k) rgb[static_cast<std::size_t>(k)] = static_cast<int>(n[static_cast<std::size_t>(k) + 2]);
      }
    } else if (c == '!') {
      ++i;
      const long count = numbers()[0];
      // A count of 0 paints once, and a count with no sixel after it is dropped.
      if (i < s.size() && s[i] >= '?' && s[i] <= '~') paint(s[i++], std::clamp<long>(count, 1, 4096));
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c >= '?' && c <= '~') {
      paint(c, 1);
      ++i;
    } else {
      ++i;
    }
  }
  image.width = declared_w;
  image.height = declared_h;
  for (const Dot& d : dots) {
    // Dots beyond the declared size enlarge the image, so the writes below stay inside pixels.
    image.width = std::max(image.width, d.x + 1);
    image.height = std::max(image.height, d.y + 1);
  }
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), -1);
  // The dots go in as they were read, so where two colours overlap the later one stays.
  for (const Dot& d : dots)
    image.pixels[static_cast<std::size_t>(d.y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(d.x)] =
        d.colour;
  return image;
}

// The views point into stream, which must outlive them.
std::vector<std::string_view> sixel_strings(std::string_view stream) {
  std::vector<std::string_view> found;
  for (std::size_t at = stream.find("\x1bP"); at != std::string_view::npos; at = stream.find("\x1bP", at + 2)) {
    std::size_t k = at + 2;
    while (k < stream.size() && ((stream[k] >= '0' && stream[k] <= '9') || stream[k] == ';')) ++k;
    // Other device control strings, such as those that open ReGIS with "p", are passed over.
    if (k >= stream.size() || stream[k] != 'q') continue;
    // Without a terminator the string runs to the end of the stream.
    const std::size_t end = stream.find("\x1b\\", k);
    found.push_back(stream.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 2 - at));
  }
  return found;
}

}  // namespace vxhost
