/*
 * Drives the drawing primitives in-process and compares, byte for byte, the ReGIS and control
 * sequences they write to standard error. A typical test sets the plot state through bgrp and the
 * device block vt125com, opens a StderrCapture, makes the calls and checks the captured text.
 * Those globals, and the line type last sent, outlive a test, so each test has to set what its
 * expected text depends on. The new-frame tests also put a StdinFeed on standard input to show
 * whether the pause read took anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "core/bgrp.h"
#include "regis/regis.h"

namespace vx {
namespace {

using test::StderrCapture;
using test::StdinFeed;

const std::string kEsc = "\033";

// Identity transform so host coordinates are device units.
void identity_transform() {
  bgrp(bg_x_offset) = 0.0f;
  bgrp(bg_x_scale) = 1.0f;
  bgrp(bg_y_offset) = 0.0f;
  bgrp(bg_y_scale) = 1.0f;
}

// Sends the current line type once so later output carries no "W(P...)".
void settle_line_type() {
  // The capture swallows this move's text; what stays behind is that the current line type counts
  // as sent. A later move then writes "W(P...)" only if bg_line_type has changed in between.
  StderrCapture discard;
  zseekz(0, 0);
}

// Parameters for zparmz and what they must leave behind: four integers in vt125com, the upper
// device limits in bgrp, and the addressing sequence written to the terminal.
struct ParmCase {
  std::vector<float> p;
  int pause, first, last, code;
  float xmax, ymax;
  std::string init;
};

TEST(Zparmz, DeviceParametersSetTheBlockTheStateAndTheAddressing) {
  const std::string vt240 = kEsc + "PpS(A[0,479][799,0])" + kEsc + "\\";
  const std::string vt125 = kEsc + "PpS(A[0,479][767,0])" + kEsc + "\\";
  const std::vector<ParmCase> cases{
      {{}, 1, 1, 2, -240, 799.0f, 439.0f, vt240},
      {{0.0f, 1.0f, 4.0f, -125.0f}, 0, 1, 4, -125, 767.0f, 479.0f, vt125},
      {{1.0f, 1.0f, 2.0f, -424.0f}, 1, 1, 2, -424, 799.0f, 439.0f, vt240},
      {{1.0f, 1.0f, 0.0f}, 1, 1, 0, -240, 799.0f, 479.0f, vt240},
      {{0.9f, 2.7f, 3.2f, -125.9f}, 0, 2, 3, -125, 767.0f, 479.0f, vt125},
  };
  for (const ParmCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.p));
    // Filling with 7 beforehand makes a slot that zparmz fails to write differ from one it sets to
    // zero.
    for (int i = 1; i <= 40; ++i) bgrp(i) = 7.0f;
    StderrCapture err;
    zparmz(c.p, static_cast<int>(c.p.size()));
    EXPECT_EQ(err.text(), c.init);
    EXPECT_EQ(vt125com.pause, c.pause);
    EXPECT_EQ(vt125com.first_line, c.first);
    EXPECT_EQ(vt125com.last_line, c.last);
    EXPECT_EQ(vt125com.device_code, c.code);
    EXPECT_EQ(bgrp(bg_dev_xmax), c.xmax);
    EXPECT_EQ(bgrp(bg_dev_ymax), c.ymax);
    EXPECT_EQ(bgrp(bg_device_code), static_cast<float>(c.code));
    const std::vector<std::pair<int, float>> set{
        {1, 1.0f},          {bg_char_width_dev, 9.0f}, {bg_char_height_dev, 15.0f},
        {bg_dev_xmax, c.xmax}, {bg_dev_ymax, c.ymax},  {bg_char_ref_y, 1.0f},
        {bg_raster_x, 0.01f}, {bg_raster_y, 0.01f},    {bg_device_code, static_cast<float>(c.code)},
        {bg_can_rotate_text, 1.0f}};
    // Slots 1 to 39 are all overwritten, with zero unless listed in the set above; slot 40 lies
    // past the cleared range and must keep its 7.
    for (int i = 1; i <= 39; ++i) {
      float want = 0.0f;
      for (const auto& [k, v] : set)
        if (k == i) want = v;
      EXPECT_EQ(bgrp(i), want) << "bgrp(" << i << ")";
    }
    EXPECT_EQ(bgrp(40), 7.0f);
    EXPECT_EQ(bgrp(bg_drawn), 1.0f);
  }
}

TEST(Zparmz, CountBeyondTheArrayUsesOnlyTheValuesThere) {
  const std::vector<float> p{0.0f, 3.0f};
  StderrCapture err;
  zparmz(p, 4);
  EXPECT_EQ(vt125com.pause, 0);
  EXPECT_EQ(vt125com.first_line, 3);
  EXPECT_EQ(vt125com.last_line, 2);
  EXPECT_EQ(vt125com.device_code, -240);
}

TEST(Zseekz, WritingPatternOnlyWhenTheLineTypeChanges) {
  bgrp(bg_line_type) = 3.0f;
  settle_line_type();
  StderrCapture err;
  zseekz(10, 20);
  bgrp(bg_line_type) = 3.9f;  // still pattern 3
  zseekz(11, 21);
  bgrp(bg_line_type) = -2.5f;
  zseekz(12, 22);
  zlinez(799, -5);
  zflshz();
  EXPECT_EQ(err.text(), kEsc + "PpP[10,20]" + kEsc + "PpP[11,21]" + kEsc + "PpP[12,22]W(P-2)" +
                            "V[799,-5]" + kEsc + "\\");
}

TEST(Zseekz, MoveAndPatternGoOutInOneWrite) {
  // Both parts of a move reach a pipe as one piece.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int saved = ::dup(2);
  ::dup2(fds[1], 2);
  // The pattern has to differ from the one last sent, or the move would go out without its
  // "W(P41)" part.
  bgrp(bg_line_type) = 41.0f;
  zseekz(1, 2);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(fds[1]);
  char buf[64];
  // Both write ends are closed by now, descriptor 2 by the dup2 back, so a move that wrote nothing
  // gives 0 here instead of blocking.
  const ssize_t first = ::read(fds[0], buf, sizeof buf);
  ::close(fds[0]);
  ASSERT_GT(first, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(first)), kEsc + "PpP[1,2]W(P41)");
}

TEST(Zlinez, CoordinatesOfEveryLengthAndSign) {
  // Screen coordinates come from a table of short texts, the rest from the
  // general conversion: both sides of each boundary between them.
  struct VectorCase {
    int x, y;
    std::string text;
  };
  // The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit in an
  // int.
  const VectorCase cases[] = {
      {0, 0, "V[0,0]"},
      {9, 10, "V[9,10]"},
      {99, 100, "V[99,100]"},
      {999, 1000, "V[999,1000]"},
      {-1, 479, "V[-1,479]"},
      {2147483647, -2147483647 - 1, "V[2147483647,-2147483648]"},
  };
  for (const VectorCase& c : cases) {
    StderrCapture err;
    zlinez(c.x, c.y);
    EXPECT_EQ(err.text(), c.text);
  }
}

// Here cex is the wanted quotient of bg_cex and bg_cex_base, not the value stored in either.
struct CharCase {
  float cex;
  char ch;
  float angle;
  std::string text;
};

// A size other than 1 is set before the character and put back to S1 after it. The quotient is
// truncated and held within 0 to 16: 2.5 gives S2, 40 gives S16, 0.5 and -3 give S0. The angle is
// truncated too, -45.7 to -45. An apostrophe would end a text quoted with apostrophes, so it goes
// out between double quotes.
TEST(Zptchz, ExpansionClampAndApostrophe) {
  const std::vector<CharCase> cases{
      {1.0f, 'A', 0.0f, "T(D0S1D0)T'A'"},
      {2.5f, 'A', 90.0f, "T(D0S1D90)T(S2)T'A'T(S1)"},
      {40.0f, 'x', 0.0f, "T(D0S1D0)T(S16)T'x'T(S1)"},
      {0.5f, 'x', 0.0f, "T(D0S1D0)T(S0)T'x'T(S1)"},
      {-3.0f, 'x', 0.0f, "T(D0S1D0)T(S0)T'x'T(S1)"},
      {1.0f, 'x', -45.7f, "T(D0S1D-45)T'x'"},
      {1.0f, '\'', 0.0f, std::string("T(D0S1D0)") + "\x54\x22\x27\x22"},
      {3.0f, '\'', 0.0f, std::string("T(D0S1D0)T(S3)") + "\x54\x22\x27\x22" + "T(S1)"},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.text);
    // With a base of 2 the division matters: for 2.5 the stored value is 5, and code that ignored
    // the base would write S5 instead of S2.
    bgrp(bg_cex) = c.cex * 2.0f;
    bgrp(bg_cex_base) = 2.0f;
    StderrCapture err;
    zptchz(c.ch, c.angle);
    EXPECT_EQ(err.text(), c.text);
  }
  bgrp(bg_cex) = 1.0f;
  bgrp(bg_cex_base) = 1.0f;
}

// The query keeps the fraction of the expansion, 3 / 2 = 1.5, although drawing truncates it; the
// line type is truncated toward zero, -2.9 to -2.
TEST(Queries, ExpansionQuotientAndTruncatedLineType) {
  bgrp(bg_cex) = 3.0f;
  bgrp(bg_cex_base) = 2.0f;
  float cex = 0.0f;
  qrycex(cex);
  EXPECT_EQ(cex, 1.5f);
  bgrp(bg_line_type) = -2.9f;
  int lty = 0;
  qrylty(lty);
  EXPECT_EQ(lty, -2);
  EXPECT_EQ(newly_exposed(), 0);
}

// Under the identity transform the fractions show the rounding: 100.4 becomes 100 and 50.5 becomes
// 51.
const std::vector<float> kTriX{10.0f, 100.4f, 50.5f};
const std::vector<float> kTriY{20.0f, 20.0f, 80.0f};

struct ShadeCase {
  float colour;
  std::string shading;
};

// The shading repeats every six colours, after truncation: 7 looks like 1, and 8.9 like 2. The
// results match a signed remainder of colour - 1 by 6: for -5 it is 0, as for 1, while 0 and -4
// give negative remainders and select no pattern. The fill and the closing "W(S0)" are written
// even then.
TEST(Zpolyz, Vt240ShadingFollowsTheColour) {
  vt125com.device_code = -240;
  identity_transform();
  const std::vector<ShadeCase> cases{
      {1.0f, "W(S1)"},  {2.0f, "W(S'#')"}, {3.0f, "W(S'-')"}, {4.0f, "W(S'/')"},
      {5.0f, "W(S'+')"}, {6.0f, "W(S'\\')"}, {7.0f, "W(S1)"}, {8.9f, "W(S'#')"},
      {0.0f, ""},       {-4.0f, ""},       {-5.0f, "W(S1)"},
  };
  bgrp(bg_line_type) = 1.0f;
  settle_line_type();
  for (const ShadeCase& c : cases) {
    SCOPED_TRACE(c.colour);
    bgrp(bg_colour) = c.colour;
    StderrCapture err;
    zpolyz(kTriX, kTriY, 3);
    EXPECT_EQ(err.text(), kEsc + "PpP[10,20]" + c.shading + "F(V(B)[100,20][51,80](E))W(S0)" +
                              kEsc + "\\");
  }
}

TEST(Zpolyz, OutlineOnEveryOtherDevice) {
  identity_transform();
  bgrp(bg_colour) = 2.0f;
  for (const int code : {-125, -424, 0}) {
    SCOPED_TRACE(code);
    vt125com.device_code = code;
    // The patterns are 225, 524 and 100, so every opening move carries a "W(P...)". Colour 2 would
    // shade on the VT240 but leaves no trace here.
    bgrp(bg_line_type) = static_cast<float>(100 - code);  // a new pattern each time
    StderrCapture err;
    zpolyz(kTriX, kTriY, 3);
    EXPECT_EQ(err.text(), kEsc + "PpP[10,20]W(P" + std::to_string(100 - code) + ")" +
                              "V(B)[100,20][51,80](E)" + kEsc + "\\");
  }
}

// A device coordinate is offset + scale * value, plus 0.5 and truncated. For x, 102.5 gives 103,
// 100.4 gives 100 and -0.5 gives 0; for y, 0.5 gives 1, 150 stays, and -50 becomes -49.
TEST(Zpolyz, VerticesUseTheTransformAndRoundHalfUp) {
  vt125com.device_code = -125;
  bgrp(bg_x_offset) = 100.0f;
  bgrp(bg_x_scale) = 10.0f;
  bgrp(bg_y_offset) = -50.0f;
  bgrp(bg_y_scale) = 2.0f;
  settle_line_type();
  const std::vector<float> x{0.25f, 0.04f, -10.05f};
  const std::vector<float> y{25.25f, 100.0f, 0.0f};
  StderrCapture err;
  zpolyz(x, y, 3);
  // -49.5 truncates toward zero: only non-negative values round half up.
  EXPECT_EQ(err.text(), kEsc + "PpP[103,1]V(B)[100,150][0,-49](E)" + kEsc + "\\");
}

TEST(Zpolyz, NoVertexOrCountBeyondTheArrays) {
  vt125com.device_code = -240;
  identity_transform();
  settle_line_type();
  bgrp(bg_colour) = 1.0f;
  StderrCapture err;
  zpolyz(kTriX, kTriY, 0);
  zpolyz({}, {}, 5);
  EXPECT_EQ(err.text(), "");
  // The shorter array sets the limit: with two y values the count of 3 drops to 2, leaving the
  // starting move and one vertex.
  zpolyz(kTriX, std::span<const float>(kTriY).first(2), 3);
  EXPECT_EQ(err.text(), kEsc + "PpP[10,20]W(S1)F(V(B)[100,20](E))W(S0)" + kEsc + "\\");
}

// The text expected from zejecz, in order: addressing, cursor placement, scrolling region from
// first to last, prompt, a second prompt when pausing, then the text erase and the ReGIS screen
// erase.
std::string eject_text(const std::string& init, int first, int last, bool pause) {
  const std::string prompt = kEsc + "PpP[0,20]T(D0S1D0)T'GO?'" + kEsc + "\\";
  std::string s = init + kEsc + "[1;6f" + kEsc + "[" + std::to_string(first) + ";" +
                  std::to_string(last) + "r" + prompt;
  if (pause) s += prompt;
  return s + kEsc + "[2J" + kEsc + "PpS(E)" + kEsc + "\\";
}

TEST(Zejecz, WithoutPauseOnePromptAndNoRead) {
  const std::string vt240 = kEsc + "PpS(A[0,479][799,0])" + kEsc + "\\";
  // The block's fields are, in order, pause, first line, last line and device code.
  vt125com = Vt125Common{0, 1, 3, -240};
  bgrp(bg_device_code) = -240.0f;
  StdinFeed in("left alone\n");
  StderrCapture err;
  zejecz();
  EXPECT_EQ(err.text(), eject_text(vt240, 1, 3, false));
  EXPECT_EQ(StdinFeed::rest(), "left alone\n");
}

TEST(Zejecz, PauseWritesThePromptTwiceAndReadsOnce) {
  // The addressing follows the device code in the block, not the state.
  const std::string vt125 = kEsc + "PpS(A[0,479][767,0])" + kEsc + "\\";
  vt125com = Vt125Common{1, 2, 5, -240};
  bgrp(bg_device_code) = -125.0f;
  StdinFeed in("\n");
  StderrCapture err;
  zejecz();
  EXPECT_EQ(err.text(), eject_text(vt125, 2, 5, true));
  EXPECT_EQ(StdinFeed::rest(), "");
}

// With nothing to read, the pause ends at once and the erase sequences must still follow both
// prompts.
TEST(Zejecz, PauseAtEndOfInputStillErases) {
  const std::string vt240 = kEsc + "PpS(A[0,479][799,0])" + kEsc + "\\";
  vt125com = Vt125Common{1, 1, 2, -240};
  bgrp(bg_device_code) = -240.0f;
  StdinFeed in("");
  StderrCapture err;
  zejecz();
  EXPECT_EQ(err.text(), eject_text(vt240, 1, 2, true));
}

// Modes 't' and 'x' give the same text as zwrapz, whose "[;r" without line numbers makes the whole
// screen scroll again; 'g' gives the full new-frame sequence. Pause is 0 in the block, so 'g'
// needs no input.
TEST(Zwrapz, EraseAndWholeScreenAndTheModeSwitch) {
  const std::string wrap = kEsc + "[2J" + kEsc + "PpS(E)" + kEsc + "\\" + kEsc + "[;r";
  vt125com = Vt125Common{0, 1, 2, -240};
  bgrp(bg_device_code) = -240.0f;
  StderrCapture err;
  zwrapz();
  EXPECT_EQ(err.text(), wrap);
  err.clear();
  zsmodz('t');
  zsmodz('x');
  EXPECT_EQ(err.text(), wrap + wrap);
  err.clear();
  zsmodz('g');
  EXPECT_EQ(err.text(), eject_text(kEsc + "PpS(A[0,479][799,0])" + kEsc + "\\", 1, 2, false));
}

}  // namespace
}  // namespace vx
