#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "host/client/client.h"
#include "host/screen/preview_regis.h"
#include "support/driver_fixture.h"

namespace vxhost {
// A screen in a failure message: its size and how much of it is drawn.
void PrintTo(const Screen& s, std::ostream* os) {
  int drawn = 0;
  for (const auto v : s.pixels) drawn += v != s.background ? 1 : 0;
  *os << s.width << "x" << s.height << " screen, " << drawn << " pixels drawn";
}
}  // namespace vxhost

namespace {

using vxhost::render_regis;
using vxhost::Screen;

// The driver's addressing puts y 0 at the bottom row of the screen.
int row(int y) { return 479 - y; }

// A ReGIS string as the driver writes it: under the addressing it sets at
// start.
std::string regis(const std::string& body) { return "\x1bPpS(A[0,479][799,0])" + body + "\x1b\\"; }

// The pixels drawn in something other than the background.
int lit_count(const Screen& s) {
  int n = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) n += s.at(x, y) ? 1 : 0;
  return n;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box lit_box(const Screen& s) {
  Box b;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.at(x, y)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

TEST(RegisPreview, VectorsLandOnTheirPixelsWithYGrowingUpward) {
  const Screen s = render_regis(regis("P[100,100]V[200,100]V[200,300]")).screen;
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 480);
  for (int x = 100; x <= 200; ++x) EXPECT_TRUE(s.at(x, row(100))) << x;
  for (int y = 100; y <= 300; ++y) EXPECT_TRUE(s.at(200, row(y))) << y;
  EXPECT_EQ(lit_count(s), 101 + 200);
  EXPECT_FALSE(s.at(150, 100));  // not mirrored onto screen rows

  // The addressing set in a string of its own holds for the next ones.
  const Screen same =
      render_regis("\x1bPpS(A[0,479][799,0])\x1b\\\x1bPpP[100,100]V[200,100]V[200,300]\x1b\\").screen;
  EXPECT_EQ(same, s);

  // An addressing with y downward, and relative and partial coordinates.
  const Screen down = render_regis(regis("S(A[0,0][799,479])P[10,10]V[+10]V[,20]V[-10,+0]")).screen;
  EXPECT_TRUE(down.at(10, 10));
  EXPECT_TRUE(down.at(20, 10));
  EXPECT_TRUE(down.at(20, 20));
  EXPECT_TRUE(down.at(10, 20));
  EXPECT_FALSE(down.at(10, row(10)));
}

// A program that sets no addressing draws in the terminal's own: [0,0] at
// the upper left, [799,479] at the lower right.
TEST(RegisPreview, WithoutAnAddressingTheOriginIsTheUpperLeft) {
  const Screen s = render_regis("\x1bPpP[10,20]V[30,20]P[799,479]V[799,479]\x1b\\").screen;
  EXPECT_EQ(s.width, 800);
  for (int x = 10; x <= 30; ++x) EXPECT_TRUE(s.at(x, 20)) << x;
  EXPECT_TRUE(s.at(799, 479));
  EXPECT_EQ(lit_count(s), 22);
  // Once a program sets its own, its coordinates follow it.
  const Screen later = render_regis("\x1bPpP[10,20]V[30,20]S(A[0,479][799,0])P[10,20]V[30,20]\x1b\\").screen;
  EXPECT_TRUE(later.at(20, 20));
  EXPECT_TRUE(later.at(20, row(20)));
  // A report before any addressing gives the terminal's coordinates.
  vxhost::TerminalScreen t;
  t.feed("\x1bPpP[100,50]R(P)\x1b\\");
  EXPECT_EQ(t.graphics_position().y, 50);
  EXPECT_EQ(t.position_report({100, 50}), "[100,50]");
}

TEST(RegisPreview, Vt125AddressingIs768Wide) {
  const Screen s = render_regis("\x1bPpS(A[0,479][767,0])\x1b\\\x1bPpP[767,0]V[767,479]\x1b\\").screen;
  EXPECT_EQ(s.width, 768);
  EXPECT_TRUE(s.at(767, 479));
  EXPECT_TRUE(s.at(767, 0));
  // The colour map and the background stay through the change of width.
  const Screen kept = render_regis("\x1bPpS(M2(L50))S(I1)S(E)S(A[0,479][767,0])P[0,0]V[0,9]\x1b\\").screen;
  EXPECT_EQ(kept.width, 768);
  EXPECT_EQ(kept.levels[2], 0x80);
  EXPECT_EQ(kept.background, 1);
  EXPECT_TRUE(kept.at(0, 475));
  EXPECT_FALSE(kept.at(767, 240));
}

TEST(RegisPreview, FilledFigureIsFilledAndAnOutlineIsNot) {
  const std::string square = "V(B)[200,100][200,200][100,200](E)";
  const Screen filled = render_regis(regis("P[100,100]F(" + square + ")")).screen;
  for (int y = 100; y <= 200; ++y)
    for (int x = 100; x <= 200; ++x) ASSERT_TRUE(filled.at(x, row(y))) << x << "," << y;
  EXPECT_EQ(lit_count(filled), 101 * 101);

  const Screen outline = render_regis(regis("P[100,100]" + square)).screen;
  EXPECT_FALSE(outline.at(150, row(150)));
  for (int y = 100; y <= 200; ++y) EXPECT_TRUE(outline.at(100, row(y))) << "closing edge " << y;
  EXPECT_EQ(lit_count(outline), 400);

  // Shaded with a character: part of the inside, none of the outside.
  const Screen shaded = render_regis(regis("P[100,100]W(S'#')F(" + square + ")W(S0)")).screen;
  const int n = lit_count(shaded);
  EXPECT_GT(n, 101 * 101 / 10);
  EXPECT_LT(n, 101 * 101 / 2);
  const Box b = lit_box(shaded);
  EXPECT_GE(b.x0, 100);
  EXPECT_LE(b.x1, 200);
  EXPECT_GE(b.y0, row(200));
  EXPECT_LE(b.y1, row(100));
  // W(S0) ends the shading: a later vector draws only its own pixels.
  const Screen after = render_regis(regis("P[100,100]W(S'#')F(" + square + ")W(S0)P[300,300]V[310,300]")).screen;
  EXPECT_EQ(lit_count(after), n + 11);
}

TEST(RegisPreview, TextHangsFromItsReferencePoint) {
  // "L": a stem down the cell's second column and a foot along its base line.
  const Screen s = render_regis(regis("P[300,200]T(D0S1D0)T'L'")).screen;
  const Box b = lit_box(s);
  EXPECT_EQ(b.x0, 301);
  EXPECT_EQ(b.y0, row(200) + 1);
  EXPECT_EQ(b.x1, 307);
  EXPECT_EQ(b.y1, row(200) + 10);
  EXPECT_TRUE(s.at(301, row(200) + 5));

  // Each character takes one 9-unit cell; size 2 doubles the cell.
  const Box two = lit_box(render_regis(regis("P[300,200]T'LL'")).screen);
  EXPECT_EQ(two.x1, 307 + 9);
  const Box big = lit_box(render_regis(regis("P[300,200]T(S2)'L'")).screen);
  EXPECT_EQ(big.x0, 302);
  EXPECT_EQ(big.y1, row(200) + 20);

  // A character direction of 90 turns the glyph counterclockwise: the stem
  // lies along a row to the right of the point, just above it.
  const Screen turned = render_regis(regis("P[300,200]T(D0S1D90)T'L'")).screen;
  const Box t = lit_box(turned);
  EXPECT_EQ(t.x0, 301);
  EXPECT_EQ(t.x1, 310);
  EXPECT_LT(t.y1, row(200));

  // The apostrophe as the driver writes it, and a doubled quotation mark.
  EXPECT_EQ(lit_box(render_regis(regis("P[300,200]T\"'\"")).screen).x0, 301 + 3);
  EXPECT_EQ(render_regis(regis("P[300,200]T'''")).screen,
            render_regis(regis("P[300,200]T\"'\"")).screen);
}

TEST(RegisPreview, WritingPatternsDashVectors) {
  // Pattern 2 is four bits on and four off, each bit two pixels long.
  const Screen s = render_regis(regis("P[0,100]W(P2)V[63,100]")).screen;
  for (int x = 0; x < 64; ++x) EXPECT_EQ(s.at(x, row(100)), (x % 16) < 8) << x;
  // Pattern 1 is solid again; a binary pattern gives its own bits.
  const Screen solid = render_regis(regis("P[0,100]W(P2)W(P1)V[63,100]")).screen;
  EXPECT_EQ(lit_count(solid), 64);
  const Screen binary = render_regis(regis("P[0,100]W(P10)V[7,100]")).screen;
  EXPECT_TRUE(binary.at(0, row(100)));
  EXPECT_TRUE(binary.at(1, row(100)));
  EXPECT_FALSE(binary.at(2, row(100)));
  EXPECT_TRUE(binary.at(4, row(100)));
}

// Commands, options and the letters of nested options may be written in
// either case: a stream in lower case draws what the same in upper case does.
TEST(RegisPreview, LowerCaseCommandsAndOptionsAreTheUpperCaseOnes) {
  const std::string upper =
      "S(A[0,479][799,0])W(P(M3)2)P[100,100]V[300,100]W(S1)V[300,200]W(S0)P[400,300]F(V[500,300][500,400])"
      "W(P1)T(S2D0)'12'P(B)P[10,10]P(E)V[+50,+50]";
  std::string lower;
  for (const char c : upper) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const Screen expected = render_regis(regis(upper)).screen;
  ASSERT_GT(lit_count(expected), 500);
  EXPECT_TRUE(render_regis(regis(lower)).screen == expected);
}

TEST(RegisPreview, UnknownReGisAnsiAndPlainTextAreSkipped) {
  const std::string base = regis("P[100,100]V[200,100]");
  const Screen expected = render_regis(base).screen;
  const std::string noise[] = {
      "\x1b[2J\x1b[1;6f\x1b[;rGO?\r\nDeferred Graphics on\n",   // ANSI and text outside ReGIS
      regis("L(A1)\"AB\"R(P)@:A V[+10] @;@AZ(Q[1,2]'x'(Y(Z)))"),  // unknown or unkept ReGIS
      regis("S[5,5](I3)(C1)W(X2)(N0)T(H2)(A0)"),                  // unknown options
      regis("P(S)[50,50]P(E)"),                                    // position stack
      "\x1bPq#0;1;2~~\x1b\\",                                      // another device control string
      regis(";;,, \r\n"),
  };
  for (const auto& n : noise) {
    EXPECT_EQ(render_regis(n + base).screen, expected) << n;
    EXPECT_EQ(render_regis(base + n).screen, expected) << n;
  }
}

TEST(RegisPreview, DamagedStreamsNeverStopTheRenderer) {
  const std::string damaged[] = {
      "\x1bP",
      "\x1bPp",
      "\x1bPpP[",
      "\x1bPpP[10,",
      "\x1bPpV(B)[10,10](E)(E)(E)",
      "\x1bPpF(F(V[10,10]",
      "\x1bPpF(V[10,10]))))",
      "\x1bPpT'unterminated",
      "\x1bPpT(S99D-720S-3)'x'",
      "\x1bPpW(P(M",
      "\x1bPpW(P(M0))V[+5]",
      "\x1bPpW(S'')W(S1[,-99999999])V[10,10]",
      "\x1bPpS(A[5,5][5,5])V[10,10]",
      "\x1bPp@:never ended",
      "\x1bPpS(M2(L50",
      "\x1bPpS(M(L50))W(I(((V[1,1]",
      "\x1bPpS(M99999999999(L-5)3(H)(R)W(I-99999999999)S(I99999999999)S(E)V[1,1]",
      "\x1b[",
      "\x1b",
      std::string("\x1bPpP[1,1]\0V[2,2]", 16),
  };
  for (const auto& d : damaged) {
    const auto picture = render_regis(d);
    EXPECT_EQ(picture.screen.pixels.size(),
              static_cast<std::size_t>(picture.screen.width) * static_cast<std::size_t>(picture.screen.height))
        << d;
  }
  // Far-away coordinates are clipped to the screen.
  const Screen far = render_regis(regis("P[-99999999999,10]V[99999999999,10]")).screen;
  EXPECT_EQ(lit_count(far), 800);
}

TEST(RegisPreview, EraseBlanksTheScreenButThePictureKeepsTheLastDrawing) {
  const auto p = render_regis(regis("P[10,10]V[20,10]") + "\x1b[2J" + regis("S(E)"));
  EXPECT_TRUE(p.screen.blank());
  EXPECT_TRUE(p.shown.at(15, row(10)));
  // A drawing after the erase is what is shown.
  const auto q = render_regis(regis("P[10,10]V[20,10]S(E)P[30,30]V[40,30]"));
  EXPECT_FALSE(q.shown.at(15, row(10)));
  EXPECT_TRUE(q.shown.at(35, row(30)));
  EXPECT_EQ(q.shown, q.screen);
}

// The grey a pixel of the picture shows.
int grey_at(const Screen& s, int x, int y) {
  return vxhost::grey_image(s).pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                                      static_cast<std::size_t>(x)];
}

// The writing colour and the map: the grey of one pixel after a stream (the
// driver's addressing; x and y in its units).  The registers start black
// 0x10, dark grey 0x5a, light grey 0xa6 and white 0xf0; 50 % is 0x80.
TEST(RegisColours, PixelsShowTheGreyOfTheirRegister) {
  struct Case {
    const char* what;
    std::string body;
    int x, y;
    int grey;
  };
  const std::string line = "P[0,10]V[40,10]";
  const Case cases[] = {
      {"white by default", line, 20, 10, 0xf0},
      {"the background black", line, 20, 11, 0x10},
      {"W(I1)", "W(I1)" + line, 20, 10, 0x5a},
      {"W(I2)", "W(I2)" + line, 20, 10, 0xa6},
      {"W(I 0) draws black", "W(I 0)" + line, 20, 10, 0x10},
      {"W(I6): the register of the planes' low bits", "W(I6)" + line, 20, 10, 0xa6},
      {"a negative register is ignored", "W(I2)W(I-1)" + line, 20, 10, 0xa6},
      {"S(M) after the drawing changes it", "W(I2)" + line + "S(M2(L50))", 20, 10, 0x80},
      {"S(M) before it", "S(M2(L50))W(I2)" + line, 20, 10, 0x80},
      {"S(M) sets several", "S(M1(L0)2(L100))W(I1)" + line + "W(I2)P[0,20]V[40,20]", 20, 20, 0xf0},
      {"S(M) first of several", "S(M1(L0)2(L100))W(I1)" + line, 20, 10, 0x10},
      {"S(M) hue, lightness, saturation", "S(M2(H120L30S100))W(I2)" + line, 20, 10, 0x53},
      {"S(M) colour only prefix", "S(M2(AH0L90S0))W(I2)" + line, 20, 10, 0xda},
      {"S(M) a colour letter at its lightness", "S(M2(R))W(I2)" + line, 20, 10, 0x80},
      {"S(M) black", "S(M3(D))" + line, 20, 10, 0x10},
      {"S(M) lightness clamped", "S(M2(L250))W(I2)" + line, 20, 10, 0xf0},
      {"S(M) of a register the map lacks", "S(M6(L0))W(I2)" + line, 20, 10, 0xa6},
      {"W(I(colour)) the nearest register", "S(M2(L60))W(I(L55))" + line, 20, 10, 0x96},
      {"W(I(D)) black's register", "W(I(D))" + line, 20, 10, 0x10},
      {"text in the writing register", "W(I1)P[300,200]T'L'", 301, 195, 0x5a},
      {"a fill in the writing register", "W(I2)P[100,100]F(V(B)[200,100][200,200][100,200](E))", 150, 150, 0xa6},
      {"S(I) then an erase", "S(I2)S(E)", 400, 240, 0xa6},
      {"S(I) waits for the erase", "S(I2)" + line, 20, 11, 0x10},
      {"erase mode writes the background", "S(I2)S(E)" + line + "W(E)P[30,10]V[40,10]", 35, 10, 0xa6},
      {"erase mode leaves the rest", "S(I2)S(E)" + line + "W(E)P[30,10]V[40,10]", 20, 10, 0xf0},
      {"replace: on bits the writing register", "S(I2)S(E)W(I1)" + line + "W(I3)W(R)W(P2)" + line, 2, 10, 0xf0},
      {"replace: off bits the background", "S(I2)S(E)W(I1)" + line + "W(I3)W(R)W(P2)" + line, 10, 10, 0xa6},
      {"complement inverts every plane", "W(I2)" + line + "W(C)P[0,10]V[20,10]", 10, 10, 0x5a},
      {"complement of the background", "W(C)" + line, 20, 10, 0xf0},
      {"complement leaves the rest", "W(I2)" + line + "W(C)P[0,10]V[20,10]", 30, 10, 0xa6},
  };
  for (const auto& c : cases) {
    const Screen s = render_regis(regis(c.body)).screen;
    EXPECT_EQ(grey_at(s, c.x, row(c.y)), c.grey) << c.what;
  }
  // The erased screen is blank in its background's register, and the text
  // screen's characters stay white whatever ReGIS writes with.
  const auto p = render_regis(regis("S(I2)S(E)W(I1)") + "X");
  EXPECT_TRUE(p.screen.blank());
  EXPECT_FALSE(p.screen.at(400, 240));
  const Box x = lit_box(p.whole);
  EXPECT_EQ(grey_at(p.whole, x.x0, x.y0), 0xf0);
}

// The grey of every drawn pixel of another program's stream, which sets no
// addressing and writes in several registers.
struct ThirdParty {
  const char* file;
  int border_grey;  // the frame around the plot
  int key_grey;     // the first curve's sample line in the key
};

TEST(RegisColours, AnotherProgramsPlotIsRightSideUpInSeveralGreys) {
  const ThirdParty plots[] = {{"gnuplot-lines16.regis", 0xf0, 0x5a}, {"gnuplot-lines4.regis", 0xa6, 0xf0}};
  for (const auto& plot : plots) {
    SCOPED_TRACE(plot.file);
    const Screen s =
        render_regis(vxtest::read_file(std::string(VX_SOURCE_DIR) + "/tests/host/screen/fixtures/" + plot.file)).screen;
    // The frame's top edge lies 60 rows down, its bottom 375 or 399.
    EXPECT_TRUE(s.at(400, 60));
    EXPECT_EQ(grey_at(s, 400, 60), plot.border_grey);
    // The title is written near the top, and nothing at its mirror image.
    int title = 0, mirrored = 0;
    for (int y = 12; y < 40; ++y)
      for (int x = 350; x < 500; ++x) {
        title += s.at(x, y) ? 1 : 0;
        mirrored += s.at(x, 479 - y) ? 1 : 0;
      }
    EXPECT_GT(title, 40);
    EXPECT_EQ(mirrored, 0);
    // The key's line, upper right, in the first curve's grey.
    EXPECT_EQ(grey_at(s, 730, 78), plot.key_grey);
    int greys[256] = {};
    for (const auto g : vxhost::grey_image(s).pixels) ++greys[g];
    EXPECT_GT(greys[0x5a] + greys[0xa6], 100);
    EXPECT_GT(greys[0xf0], 100);
  }
}

// Driver streams stay the pictures they were before the screen knew
// registers: the grey pixels of the preview against a checksum taken with
// the preview as it was then.
TEST(RegisColours, DriverStreamsDrawTheirPicturesAsBefore) {
  struct Case {
    const char* file;
    int width;
    std::uint64_t fnv;  // FNV-1a of the grey pixels, rows from the top
  };
  const Case cases[] = {
      {"driver-sample-vt240.regis", 800, 0x86ef8a37c55186a5u},
      {"driver-sample-vt125.regis", 768, 0x51de3fde832d8a45u},
      {"driver-dashes.regis", 800, 0x27f8f14d7a06d245u},
  };
  for (const auto& c : cases) {
    const auto image = vxhost::grey_image(
        render_regis(vxtest::read_file(std::string(VX_SOURCE_DIR) + "/tests/host/screen/fixtures/" + c.file)).whole_shown);
    EXPECT_EQ(image.width, c.width) << c.file;
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const auto g : image.pixels) h = (h ^ g) * 0x100000001b3u;
    EXPECT_EQ(h, c.fnv) << c.file;
  }
}

// The driver's own bytes for a line, a filled polygon and a text.
TEST(RegisPreview, DrawsTheDriversOwnStream) {
  auto options = vxtest::driver_options();
  options.terminal = vxhost::TerminalKind::File;
  options.terminal_file = vxtest::scratch_dir() + "/terminal.regis";
  float tx = 0, ax = 0, ty = 0, ay = 0;
  {
    vxhost::Driver d(options);
    const vxhost::Block b = d.init();
    tx = b[35], ax = b[36], ty = b[37], ay = b[38];
    const float lx[2] = {0.1f, 0.9f}, ly[2] = {0.1f, 0.1f};
    d.lines(lx, ly);
    const float solid[2] = {10, 1};
    d.set_params(solid);
    const float px[4] = {0.2f, 0.4f, 0.4f, 0.2f}, py[4] = {0.3f, 0.3f, 0.6f, 0.6f};
    d.polygon(px, py);
    d.text(0.7f, 0.5f, 0.0f, "W");
  }
  const Screen s = render_regis(vxtest::read_file(options.terminal_file)).screen;
  auto px = [&](float x) { return static_cast<int>(tx + ax * x + 0.5f); };
  auto py = [&](float y) { return row(static_cast<int>(ty + ay * y + 0.5f)); };
  for (float x = 0.1f; x <= 0.9f; x += 0.05f) EXPECT_TRUE(s.at(px(x), py(0.1f))) << x;
  for (float x = 0.21f; x < 0.4f; x += 0.02f)
    for (float y = 0.31f; y < 0.6f; y += 0.02f) EXPECT_TRUE(s.at(px(x), py(y))) << x << "," << y;
  EXPECT_FALSE(s.at(px(0.5f), py(0.45f)));
  // Some of the text lies within a cell of the point it was placed at.
  int near = 0;
  for (int y = py(0.5f) - 15; y <= py(0.5f) + 15; ++y)
    for (int x = px(0.7f) - 9; x <= px(0.7f) + 9; ++x) near += s.at(x, y) ? 1 : 0;
  EXPECT_GT(near, 5);
}

}  // namespace

namespace {

std::string line_of(const vxhost::TerminalScreen& t, int line) {
  std::string text = t.text_line(line);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(TerminalText, CursorScrollingAndErasing) {
  struct Case {
    const char* what;
    std::string stream;
    int line;
    std::string text;
  };
  const Case cases[] = {
      {"line feed also returns", "abc\ndef", 1, "def"},
      {"carriage return and line feed", "abc\r\ndef", 1, "def"},
      {"cursor position", "\x1b[5;10Hxy", 4, "         xy"},
      {"cursor position defaults to home", "abc\x1b[HX\x1b[;2fY", 0, "XYc"},
      {"the 81st character wraps", std::string(80, 'a') + "b", 1, "b"},
      {"the 80th does not", std::string(80, 'a') + "\r\nb", 1, "b"},
      {"scrolling region", "\x1b[1;2rone\ntwo\nthree", 0, "two"},
      {"scrolling region, second line", "\x1b[1;2rone\ntwo\nthree", 1, "three"},
      {"below the region nothing scrolls", "\x1b[1;2r\x1b[5;1Hx\n\n\ny", 0, ""},
      {"the bottom line of the screen stays", std::string("top\n") + std::string(30, '\n') + "end", 23, "end"},
      {"erase to the end of the line", "abcdef\x1b[1;3H\x1b[K", 0, "ab"},
      {"erase the start of the line", "abcdef\x1b[1;3H\x1b[1K", 0, "   def"},
      {"erase the screen", "abc\ndef\x1b[2J", 0, ""},
      {"erase below", "abc\ndef\x1b[1;2H\x1b[J", 1, ""},
      {"backspace", "abc\b\bX", 0, "aXc"},
      {"tab", "a\tb", 0, "a       b"},
      {"cursor moves", "\x1b[3B\x1b[4Cx\x1b[2Ay\x1b[3Dz", 1, "   z y"},
      {"save and restore", "ab\x1b" "7\x1b[5;5Hx\x1b" "8c", 0, "abc"},
      {"index and reverse index", "\x1b[2;1Ha\x1bMb\x1b" "Dc", 1, "a c"},
      {"reverse index at the top scrolls down", "a\x1bMb", 1, "a"},
      {"character sets and modes show nothing", "\x1b(B\x1b[?25l\x1b[1mx\x1b[0m", 0, "x"},
      {"graphics show nothing on the text screen", "\x1bPpP[0,0]T'zz'\x1b\\x", 0, "x"},
  };
  for (const auto& c : cases) {
    vxhost::TerminalScreen t;
    t.feed(c.stream);
    t.finish();
    EXPECT_EQ(line_of(t, c.line), c.text) << c.what;
  }
  // A stream that brings its own carriage returns.
  vxhost::TerminalScreen own(false);
  own.feed("ab\ncd");
  EXPECT_EQ(line_of(own, 1), "  cd");
}

TEST(TerminalText, TextCellsLieOverTheGraphics) {
  // "L" in the cell of line 2, column 3: only inside its 10 by 20 cell.
  const auto p = render_regis(regis("P[0,0]V[799,0]") + "\x1b[2;3HL");
  Screen text_only = p.whole;
  for (std::size_t k = 0; k < text_only.pixels.size(); ++k)
    if (p.screen.pixels[k] != 0) text_only.pixels[k] = 0;
  const Box b = lit_box(text_only);
  EXPECT_GE(b.x0, 20);
  EXPECT_LE(b.x1, 29);
  EXPECT_GE(b.y0, 20);
  EXPECT_LE(b.y1, 39);
  int in_cell = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 20; x < 30; ++x) in_cell += p.whole.at(x, y) ? 1 : 0;
  EXPECT_GT(in_cell, 15);
  EXPECT_EQ(lit_count(p.screen), 800);  // the graphics plane alone
  EXPECT_EQ(lit_count(p.whole), 800 + in_cell);
  // Every printable character has a glyph, the space none.
  for (int c = 0x21; c < 0x7f; ++c) {
    const Screen s = render_regis(std::string(1, static_cast<char>(c))).whole;
    EXPECT_GT(lit_count(s), 0) << static_cast<char>(c);
    EXPECT_LE(lit_box(s).x1, 9);
    EXPECT_LE(lit_box(s).y1, 19);
  }
  EXPECT_TRUE(render_regis(" ").whole.blank());
}

TEST(TerminalText, ThePictureKeepsTheScreenBeforeTheEraseThatBlankedIt) {
  // A new frame: text and graphics erased one after the other.
  const std::string frame = "GO?" + regis("P[10,10]V[20,10]");
  const auto p = render_regis(frame + "\x1b[2J" + regis("S(E)"));
  EXPECT_TRUE(p.whole.blank());
  EXPECT_EQ(p.whole_shown, render_regis(frame).whole);
  // Text written after the erase does not hide the picture; a drawing does.
  const auto q = render_regis(frame + "\x1b[2J" + regis("S(E)") + "Deferred Graphics turned off");
  EXPECT_FALSE(q.whole.blank());
  EXPECT_TRUE(q.whole_shown == p.whole_shown);
  const auto r = render_regis(frame + "\x1b[2J" + regis("S(E)") + "x" + regis("P[30,30]V[40,30]"));
  EXPECT_TRUE(r.whole_shown == r.whole);
  // Text alone is shown as it is at the end.
  const auto t = render_regis("abc\x1b[2Jdef");
  EXPECT_TRUE(t.whole_shown == t.whole);
}

// Pieces of a stream give the picture of the whole, and graphics are drawn
// as soon as each instruction is complete.
TEST(TerminalScreen, StreamInPiecesIsTheWholeStream) {
  const std::string stream =
      "\x1b[2J\x1b[1;6f\x1b[1;2rGR-Z Error\r\n" + regis("S(A[0,479][799,0])") +
      regis("P[100,100]W(P2)V[300,100]W(P1)V(B)[350,150][350,200](E)") +
      regis("P[400,300]W(S'#')F(V(B)[500,300][500,400](E))W(S0)") +
      regis("P[50,400]T(D0S1D0)T'it''s'T\"say \"\"hi\"\"\"T(S2)'x'@:A ; V[+30,+30] @;@A") + "\x1bPq#0;1;2~~\x1b\\" +
      regis("S(M2(H0L50S0))W(I(L60))P[600,100]V[700,150]W(I3)P(S)[20,20]P(E)R(P(I))") + "x,y: 12, 34\n";
  const auto whole = render_regis(stream);
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    vxhost::TerminalScreen t;
    for (std::size_t at = 0; at < stream.size(); at += piece) t.feed(std::string_view(stream).substr(at, piece));
    t.finish();
    const auto p = t.picture();
    EXPECT_TRUE(p.screen == whole.screen) << "pieces of " << piece;
    EXPECT_TRUE(p.whole == whole.whole) << "pieces of " << piece;
  }
  vxhost::TerminalScreen live;
  live.feed("\x1bPpS(A[0,479][799,0])P[10,10]V[20,10]V[30");
  EXPECT_TRUE(live.view().at(15, row(10)));
  EXPECT_FALSE(live.view().at(25, row(10)));
  live.feed(",10]");
  EXPECT_TRUE(live.view().at(25, row(10)));
}

TEST(TerminalScreen, ReportRequestsAndPositionsInTheCurrentAddressing) {
  vxhost::TerminalScreen t;
  t.feed(regis("P[100,200]R(P)"));
  EXPECT_EQ(t.take_report_request(), vxhost::ReportRequest::Position);
  EXPECT_EQ(t.take_report_request(), vxhost::ReportRequest::None);
  const vxhost::PixelPoint at = t.graphics_position();
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, row(200));
  EXPECT_EQ(t.position_report(at), "[100,200]");
  t.feed("\x1bPpR(P(I))");
  EXPECT_EQ(t.take_report_request(), vxhost::ReportRequest::InteractivePosition);
  // An addressing of 0 to 399 across and y down halves x and keeps rows.
  t.feed(regis("S(A[0,0][399,479])"));
  EXPECT_EQ(t.position_report({799, 30}), "[399,30]");
  // Other reports are not position requests.
  t.feed(regis("R(W)R(L)"));
  EXPECT_EQ(t.take_report_request(), vxhost::ReportRequest::None);
}

}  // namespace
