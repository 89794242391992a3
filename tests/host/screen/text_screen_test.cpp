// The text screen as the terminal draws it: renditions, the text cursor,
// and a stream whose pieces arrive unfinished.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/screen/preview_regis.h"

namespace {

using vxhost::render_regis;
using vxhost::Screen;

std::string regis(const std::string& body) { return "\x1bPp" + body + "\x1b\\"; }
// The addressing these tests draw in, stated: y 0 at the bottom row.
const std::string y_up = regis("S(A[0,479][799,0])");

// The pixels of the text cell at line l, column c: 10 by 20, rows from the top.
struct CellPixels {
  std::vector<bool> on = std::vector<bool>(10 * 20, false);
  bool at(int x, int y) const { return x >= 0 && x < 10 && on[static_cast<std::size_t>(y * 10 + x)]; }
  int count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
};
CellPixels cell_of(const Screen& s, int l, int c) {
  CellPixels p;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) p.on[static_cast<std::size_t>(y * 10 + x)] = s.at(c * 10 + x, l * 20 + y);
  return p;
}

enum class Look { Plain, Bold, Underline, Reverse, BoldUnderlineReverse, Dark, Lit, BottomRow };

// Whether a cell drawn with a rendition looks as it should beside the plain
// glyph of the same character.
::testing::AssertionResult looks(const CellPixels& cell, const CellPixels& plain, Look look) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool p = plain.at(x, y), got = cell.at(x, y);
      bool ok = true;
      switch (look) {
        case Look::Plain: ok = got == p; break;
        // A stroke doubled to the right: every plain pixel, and besides
        // only pixels just right of one.
        case Look::Bold: ok = got ? p || plain.at(x - 1, y) : !p; break;
        case Look::Underline: ok = got == (p || y == 19); break;
        case Look::Reverse: ok = got == !p; break;
        case Look::BoldUnderlineReverse: ok = !got == (p || plain.at(x - 1, y) || y == 19); break;
        case Look::Dark: ok = !got; break;
        case Look::Lit: ok = got; break;
        case Look::BottomRow: ok = got == (y == 19); break;
      }
      if (!ok) return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << (got ? "lit" : "dark");
    }
  return ::testing::AssertionSuccess();
}

TEST(TextRendition, EachCellIsDrawnInItsOwnRendition) {
  struct Case {
    const char* what;
    std::string stream;
    Look look;
    int line = 1, column = 1;  // the cell looked at
    bool others = false;       // other cells may be lit
  };
  const std::string at = "\x1b[2;2H";
  const Case cases[] = {
      {"plain", at + "A", Look::Plain},
      {"bold", at + "\x1b[1mA", Look::Bold},
      {"underline", at + "\x1b[4mA", Look::Underline},
      {"reverse", at + "\x1b[7mA", Look::Reverse},
      {"blink, drawn in its visible phase", at + "\x1b[5mA", Look::Plain},
      {"all at once", at + "\x1b[1;4;5;7mA", Look::BoldUnderlineReverse},
      {"set one at a time", at + "\x1b[1m\x1b[4m\x1b[7mA", Look::BoldUnderlineReverse},
      {"each reset by its own", at + "\x1b[1;4;5;7m\x1b[22;24;25;27mA", Look::Plain},
      {"bold reset leaves reverse", at + "\x1b[1;7m\x1b[22mA", Look::Reverse},
      {"0 resets all", at + "\x1b[1;4;7m\x1b[0mA", Look::Plain},
      {"no parameter is 0", at + "\x1b[7m\x1b[mA", Look::Plain},
      {"written before the reset keeps its rendition", at + "\x1b[7mA\x1b[0mB", Look::Reverse, 1, 1, true},
      {"written after it is plain", at + "\x1b[7mB\x1b[0mA", Look::Plain, 1, 2, true},
      {"colours and unknown renditions draw plain", at + "\x1b[31;42;3;9mA", Look::Plain},
      {"a reversed space is a lit cell", at + "\x1b[7m ", Look::Lit},
      {"an underlined space is its bottom row", at + "\x1b[4m ", Look::BottomRow},
      {"erased cells are plain blanks", at + "\x1b[7;4mAB\x1b[2;2H\x1b[K", Look::Dark},
      {"erased screen too", at + "\x1b[7mA\x1b[2J", Look::Dark},
      {"a scrolled-in line too", "\x1b[7m\x1b[24;1HA\n", Look::Dark, 23, 0, true},
      {"the saved cursor keeps the rendition", at + "\x1b[7m\x1b" "7\x1b[0m\x1b" "8A", Look::Reverse},
      {"a soft reset ends it", at + "\x1b[7m\x1b[!pA", Look::Plain},
      {"a hard reset ends it", "\x1b[7m\x1b" "c" + at + "A", Look::Plain},
  };
  const CellPixels plain = cell_of(render_regis("A").whole, 0, 0);
  ASSERT_GT(plain.count(), 15);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Screen s = render_regis(c.stream).whole;
    EXPECT_TRUE(looks(cell_of(s, c.line, c.column), plain, c.look));
    if (c.others) continue;
    int outside = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) outside += s.at(x, y) && !(x >= 10 && x < 20 && y >= 20 && y < 40) ? 1 : 0;
    EXPECT_EQ(outside, 0);
  }
  // Bold is visibly more than the plain glyph.
  EXPECT_GT(cell_of(render_regis("\x1b[1mA").whole, 0, 0).count(), plain.count());
}

TEST(TextRendition, AReversedCellCoversTheGraphicsAPlainOneLiesOver) {
  // A line across row 10, the middle of the first text line.
  const std::string line = y_up + regis("P[0,469]V[799,469]");
  const CellPixels plain = cell_of(render_regis("A").whole, 0, 0);
  const CellPixels over = cell_of(render_regis(line + "A").whole, 0, 0);
  for (int x = 0; x < 10; ++x) EXPECT_TRUE(over.at(x, 10)) << x;
  EXPECT_TRUE(looks(cell_of(render_regis(line + "\x1b[7mA").whole, 0, 0), plain, Look::Reverse));
}

// The cursor's cell is where the next character is drawn.
TEST(TextCursor, StandsWhereTheNextCharacterGoesUnlessHidden) {
  struct Case {
    const char* what;
    std::string stream;
    bool shown;
    bool next_lands = true;  // the next character is drawn in the cursor's cell
  };
  const Case cases[] = {
      {"at home", "", true},
      {"after text", "ab", true},
      {"after a line feed", "ab\ncd", true},
      {"moved", "\x1b[12;40H", true},
      {"at the last column, before the wrap", std::string(80, 'a'), true, false},
      {"hidden", "ab\x1b[?25l", false},
      {"hidden among other modes", "\x1b[?7;25;1l", false},
      {"shown again", "\x1b[?25l\x1b[?25h", true},
      {"shown again among other modes", "\x1b[?25l\x1b[?1;25h", true},
      {"another mode leaves it hidden", "\x1b[?25l\x1b[?7h", false},
      {"not a private mode", "\x1b[25l", true},
      {"shown by a soft reset", "\x1b[?25l\x1b[!p", true},
      {"shown by a hard reset", "\x1b[?25l\x1b" "c", true},
      {"inside ReGIS", "ab\x1bPpP[10,10]", false},
      {"after ReGIS", "ab" + regis("P[10,10]"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vxhost::TerminalScreen t;
    t.feed(c.stream);
    const auto cursor = t.text_cursor();
    ASSERT_EQ(cursor.has_value(), c.shown);
    if (!cursor) continue;
    if (!c.next_lands) {
      EXPECT_EQ(cursor->line, 0);
      EXPECT_EQ(cursor->column, 79);
      continue;
    }
    EXPECT_EQ(cursor->width, 10);
    EXPECT_EQ(cursor->height, 20);
    EXPECT_EQ(cursor->x, cursor->column * 10);
    EXPECT_EQ(cursor->y, cursor->line * 20);
    // An "X" written now lands in the cursor's cell.
    const Screen before = t.view();
    t.feed("X");
    const Screen after = t.view();
    int inside = 0, outside = 0;
    for (int y = 0; y < after.height; ++y)
      for (int x = 0; x < after.width; ++x) {
        if (after.at(x, y) == before.at(x, y)) continue;
        const bool in = x >= cursor->x && x < cursor->x + cursor->width && y >= cursor->y && y < cursor->y + cursor->height;
        (in ? inside : outside) += 1;
      }
    EXPECT_GT(inside, 15);
    EXPECT_EQ(outside, 0);
  }
}

TEST(TextCursor, DrawnAsItsCellInverted) {
  vxhost::TerminalScreen t;
  t.feed("ab\x1b[1;1H");
  Screen s = t.view();
  const Screen plain = s;
  const auto cursor = t.text_cursor();
  ASSERT_TRUE(cursor.has_value());
  vxhost::draw_text_cursor(s, *cursor);
  EXPECT_TRUE(looks(cell_of(s, 0, 0), cell_of(plain, 0, 0), Look::Reverse));
  for (int y = 0; y < s.height; ++y)
    for (int x = 10; x < s.width; ++x) ASSERT_EQ(s.at(x, y), plain.at(x, y)) << x << "," << y;
  // The picture of the stream has no cursor.
  EXPECT_TRUE(render_regis("ab\x1b[1;1H").whole.pixels == plain.pixels);
}

// ---- pieces that stay unfinished ----

constexpr std::size_t mib = std::size_t{1} << 20;

// Unfinished pieces of every kind, each the opening and a byte pattern
// repeated after it.
struct Unfinished {
  const char* what;
  std::string opening;
  std::string filler;
};
const Unfinished unfinished[] = {
    {"coordinate", "\x1bPpP[", "1234567,"},
    {"string", "\x1bPpP'", "ab"},
    {"string of doubled marks", "\x1bPpP'", "''"},
    {"options", "\x1bPpW(", "I1(A'x'"},
    {"macrograph definition", "\x1bPp@:A", "V[1,1]@"},
    {"control sequence", "\x1b[", "1;"},
    {"device control string", "\x1bP0q", "#0~-"},
    {"escape intermediates", "\x1b", "("},
};

// Each byte of an unfinished piece fed in 4 KB parts is looked at about
// once, and the buffer stays near the limit of a piece however much
// arrives.
TEST(UnfinishedPieces, CostWorkLinearInTheirLengthAndBoundedMemory) {
  const std::size_t total = 6 * mib, part = 4096;
  for (const auto& u : unfinished) {
    SCOPED_TRACE(u.what);
    std::string stream = u.opening;
    while (stream.size() < total) stream += u.filler;
    vxhost::TerminalScreen t;
    std::size_t most_held = 0;
    for (std::size_t at = 0; at < stream.size(); at += part) {
      t.feed(std::string_view(stream).substr(at, part));
      most_held = std::max(most_held, t.buffered_bytes());
    }
    EXPECT_LE(t.scanned_bytes(), 2 * stream.size());
    EXPECT_LE(most_held, mib + 2 * part);
    t.finish();
  }
}

// A piece longer than the limit is read as its first megabyte and the rest
// of it skipped to its end, whatever the parts it arrives in; what follows
// it is read as usual.
TEST(UnfinishedPieces, APieceBeyondTheLimitIsCutTheSameInAnyParts) {
  const std::string line = "P[10,10]V[200,10]";  // row 469, from x 10 to 200
  const std::string beyond(mib + 4096, ' ');
  struct Case {
    const char* what;
    std::string stream;
    const char* text;  // the first text line
  };
  const Case cases[] = {
      {"coordinate", y_up + regis("P[" + std::string(mib + 4096, '5') + "]" + line), ""},
      {"string, with drawing after the cut",
       y_up + regis("T'" + beyond + "P[0,0]V[799,479]'" + line), ""},
      {"options, with drawing after the cut", y_up + regis("W(" + beyond + "V[799,479])" + line), ""},
      {"macrograph definition", y_up + regis("@:A" + beyond + "V[799,479]@;" + line), ""},
      {"control sequence", "\x1b[" + std::string(mib + 4096, '1') + "mx" + y_up + regis(line), "x"},
      {"device control string, with ReGIS inside it",
       "\x1bP0q" + beyond + "\x1bPpP[0,0]V[799,479]\x1b\\y" + y_up + regis(line), "y"},
      {"device control string opening ReGIS", "\x1bP" + std::string(mib + 4096, '0') + "pP[0,0]V[799,479]\x1b\\z" + y_up + regis(line), "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = render_regis(c.stream);
    // The drawing after the long piece, and nothing of what was skipped.
    for (int x = 10; x <= 200; ++x) ASSERT_TRUE(whole.screen.at(x, 469)) << x;
    EXPECT_EQ(std::count_if(whole.screen.pixels.begin(), whole.screen.pixels.end(), [](std::uint8_t v) { return v != 0; }), 191);
    std::string first = [&] {
      vxhost::TerminalScreen t;
      t.feed(c.stream);
      t.finish();
      std::string s = t.text_line(0);
      return s.erase(s.find_last_not_of(' ') + 1);
    }();
    EXPECT_EQ(first, c.text);
    for (const std::size_t part : {std::size_t{4096}, std::size_t{65535}}) {
      vxhost::TerminalScreen t;
      for (std::size_t at = 0; at < c.stream.size(); at += part) t.feed(std::string_view(c.stream).substr(at, part));
      t.finish();
      const auto p = t.picture();
      EXPECT_TRUE(p.whole.pixels == whole.whole.pixels) << "parts of " << part;
      EXPECT_TRUE(p.screen.pixels == whole.screen.pixels) << "parts of " << part;
    }
  }
}

}  // namespace

namespace {

// Random streams of the bytes that open and end pieces, fed whole and in
// parts of every small size: the same screen and text.
TEST(UnfinishedPieces, RandomStreamsInPartsAreTheWholeStream) {
  const std::string bytes[] = {"\x1b", "\x1bPp", "\x1b\\", "\x1b[", "\x1bP0q", "[", "]", "(", ")", "'", "\"",
                               "''", "T'", "[+9", "@", "@:", "@;", ";", ",", "1", "25", "+", "-", "P", "V", "T",
                               "W", "S", "F", "C", "R", "?", "h", "l", "m", "7", "x", " ", "\n", "\r", "!", "p",
                               "E", "B", "a", "["};
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 1000; ++round) {
    // Mostly ReGIS, with the escapes that leave it and come back.
    std::string stream = "\x1bPp";
    const std::size_t n = 1 + next() % 60;
    for (std::size_t k = 0; k < n; ++k) stream += bytes[next() % std::size(bytes)];
    vxhost::TerminalScreen whole;
    whole.feed(stream);
    whole.finish();
    const Screen expected = whole.view();
    const std::size_t part = 1 + next() % 5;
    vxhost::TerminalScreen parts;
    for (std::size_t at = 0; at < stream.size(); at += part) parts.feed(std::string_view(stream).substr(at, part));
    parts.finish();
    bool same = parts.view().pixels == expected.pixels;
    for (int l = 0; l < 24 && same; ++l) same = parts.text_line(l) == whole.text_line(l);
    ASSERT_TRUE(same) << "parts of " << part << ": " << ::testing::PrintToString(stream);
  }
}

}  // namespace
