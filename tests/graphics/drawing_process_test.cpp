// Lines, text, points and symbols through the real driver: the exact ReGIS
// bytes on the terminal and the replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/terminal_file.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::Driver;
using vxtest::TerminalDrawing;

TEST_F(TerminalDrawing, PolylineIsAMoveAndAVector) {
  const std::vector<float> x{0.25f, 0.75f}, y{0.25f, 0.75f};
  const Driver::Point r = d().lines(x, y);
  EXPECT_EQ(r.reply, 'L');
  EXPECT_EQ(r.x, 0.75f);
  EXPECT_EQ(r.y, 0.75f);
  EXPECT_EQ(output(), "\x1bPpP[238,152]W(P1)V[591,302]\x1b\\");
  // The pattern is sent only when the line type changes.
  d().lines(x, y);
  EXPECT_EQ(output(), "\x1bPpP[238,152]V[591,302]\x1b\\");
}

// A clipped segment is drawn with its own move; the segment after it, drawn
// unchanged, goes on from the pen with a plain vector.  Only a rejected
// segment makes the next one start with a move.
TEST_F(TerminalDrawing, PolylineContinuesFromAClippedSegment) {
  set({96, -1});  // no out-of-bounds reports among the drawing
  // Rejected (both ends left of the rectangle), clipped at the left edge,
  // then unchanged.
  d().lines(std::vector<float>{-0.2f, -0.1f, 0.5f, 0.75f}, std::vector<float>{0.5f, 0.5f, 0.5f, 0.75f});
  EXPECT_EQ(output(), "\x1b\\\x1b\\\x1bPpP[61,227]W(P1)V[414,227]V[591,302]\x1b\\");
  // Unchanged, clipped at the right edge, rejected, then unchanged again.
  d().lines(std::vector<float>{0.5f, 0.75f, 1.5f, 2.0f, 0.75f, 0.5f},
            std::vector<float>{0.5f, 0.75f, 0.75f, 0.75f, 0.75f, 0.5f});
  EXPECT_EQ(output(),
            "\x1bPpP[414,227]V[591,302]\x1b\\\x1bPpP[591,302]V[767,302]\x1b\\\x1b\\"
            "\x1bPpP[767,302]V[591,302]V[414,227]\x1b\\");
}

TEST_F(TerminalDrawing, TextPlacesEachCharacterCellOnTheString) {
  const Driver::Point r = d().text(0.25f, 0.25f, 0.0f, "AB");
  EXPECT_EQ(r.reply, 'T');
  EXPECT_NEAR(r.x, 0.275496f, 1e-6f);
  EXPECT_EQ(r.y, 0.25f);
  EXPECT_EQ(output(),
            "\x1bPpP[238,159]W(P1)T(D0S1D0)T'A'"
            "\x1bPpP[247,159]T(D0S1D0)T'B'\x1b\\");
  // Justified at its end, the string ends at the point.
  const Driver::Point end = d().text(0.5f, 0.5f, 1.0f, "AB");
  EXPECT_NEAR(end.x, 0.5f, 1e-6f);
}

TEST_F(TerminalDrawing, VerticalTextIsStackedWhenTheDeviceCannotTurnCharacters) {
  set({14, 90, 31, 0});
  d().text(0.5f, 0.5f, 0.0f, "AB");
  EXPECT_EQ(output(),
            "\x1bPpP[410,257]W(P1)T(D0S1D0)T'A'"
            "\x1bPpP[410,242]T(D0S1D0)T'B'\x1b\\");
  // A device that turns characters draws the same stretch from the bottom up.
  set({31, 1});
  d().text(0.5f, 0.5f, 0.0f, "AB");
  EXPECT_EQ(output(),
            "\x1bPpP[410,242]T(D0S1D0)T'A'"
            "\x1bPpP[410,257]T(D0S1D0)T'B'\x1b\\");
}

TEST_F(TerminalDrawing, PointsAreCharactersCentredOnThePoint) {
  const std::vector<float> p{0.3f};
  const Driver::Point r = d().points(p, p);
  EXPECT_EQ(r.reply, 'P');
  EXPECT_EQ(r.x, 0.3f);
  EXPECT_EQ(r.y, 0.3f);
  // The device point is (273.3, 166.8); "O" is drawn from its cell's top left.
  EXPECT_EQ(output(), "\x1bPpP[269,174]W(P1)T(D0S1D0)T'O'\x1b\\");
}

TEST_F(TerminalDrawing, DotsUseLineTypeOneAndRestoreTheLineType) {
  set({8, 3, 15, 46});
  const std::vector<float> p{0.25f}, x{0.25f, 0.75f}, y{0.25f, 0.75f};
  d().points(p, p);
  EXPECT_EQ(output(), "\x1bPpP[238,152]W(P1)V[238,152]\x1b\\");
  d().lines(x, y);
  EXPECT_EQ(output(), "\x1bPpP[238,152]W(P3)V[591,302]\x1b\\");
  EXPECT_EQ(d().init()[7], 3.0f);
}

TEST_F(TerminalDrawing, PlottingSymbolsAreOutlinesAndFills) {
  const std::vector<float> p{0.3f};
  // Symbol 0, a square 0.06 inch across: 3 device units each way.
  set({15, 0});
  const Driver::Point r = d().points(p, p);
  EXPECT_EQ(output(), "\x1bPpP[270,170]W(P1)V[276,170]V[276,164]V[270,164]V[270,170]\x1b\\");
  EXPECT_FLOAT_EQ(r.x, 0.3f - 0.06f / (2 * 7.06f));  // the outline's last vertex
  EXPECT_FLOAT_EQ(r.y, 0.3f + 0.06f / (2 * 3.01f));
  EXPECT_EQ(d().init()[120], 1.0f);  // bgrp(121): an outline was drawn
  // Symbol 3, a plus: two strokes.
  set({15, 3});
  d().points(p, p);
  EXPECT_EQ(output(), "\x1bPpP[276,167]V[270,167]\x1b\\\x1bPpP[273,170]V[273,164]\x1b\\");
  // Symbol 15, a filled square: four vertices to the polygon fill.
  set({15, 15});
  d().points(p, p);
  EXPECT_EQ(output(), "\x1bPpP[270,170]W(S1)F(V(B)[276,170][276,164][270,164](E))W(S0)\x1b\\");
  // Symbol 31 is not in the table: nothing at all.
  set({15, 31.5f});
  d().points(p, p);
  EXPECT_EQ(output(), "");
}

struct BlockValue {
  int index;
  float value, tolerance;
};

void expect_values(const vxhost::Block& b, std::initializer_list<BlockValue> values) {
  for (const BlockValue& v : values)
    EXPECT_NEAR(b[static_cast<std::size_t>(v.index - 1)], v.value, v.tolerance)
        << "bgrp(" << v.index << ")";
}

TEST(InitialBlock, EmptyListGivesTheDefaultDeviceLayout) {
  Driver d(vxtest::driver_options());
  const vxhost::Block b = d.init();
  expect_values(b, {{23, 799, 0},         {25, 439, 0},         {50, 0.765f, 1e-6f},
                    {51, 0.615f, 1e-6f},  {52, 0.615f, 1e-6f},  {53, 0.315f, 1e-6f},
                    {40, 0.076971f, 6e-7f}, {41, 0.960576f, 6e-7f}, {42, 0.174260f, 6e-7f},
                    {43, 0.859909f, 6e-7f}, {32, 61.5f, 1e-4f},  {33, 767.5f, 1e-4f},
                    {34, 76.5f, 1e-4f},   {35, 377.5f, 1e-4f},  {36, 61.5f, 1e-4f},
                    {37, 706, 1e-4f},     {38, 76.5f, 1e-4f},   {39, 301, 1e-4f},
                    {55, 7.06f, 1e-5f},   {76, 7.06f, 1e-5f},   {56, 3.01f, 1e-5f},
                    {77, 3.01f, 1e-5f},   {98, 7.99f, 1e-5f},   {123, 7.99f, 1e-5f},
                    {99, 4.39f, 1e-5f},   {124, 4.39f, 1e-5f},  {67, 0.012748f, 6e-7f},
                    {68, 0.049834f, 6e-7f}, {72, 0.021246f, 6e-7f}, {73, 0.049834f, 6e-7f},
                    {84, 0.034169f, 6e-7f}, {17, 3, 0},         {97, 109, 0},
                    {15, 79, 0},          {30, -240, 0},        {130, 0.001f, 0}, {121, 1, 0}});
}

TEST(InitialBlock, DeviceVariantsSetTheSurface) {
  struct Variant {
    std::vector<float> params;
    float xmax, ymax;
  };
  const Variant variants[] = {
      {{0, 1, 4, -125}, 767, 479},  // the VT125 keeps the full height
      {{1, 1, 0}, 799, 479},        // no text lines reserved
      {{1, 1, 2, -424}, 799, 439},
  };
  for (const Variant& v : variants) {
    Driver d(vxtest::driver_options());
    const vxhost::Block b = d.init_with(v.params);
    EXPECT_EQ(b[22], v.xmax);
    EXPECT_EQ(b[24], v.ymax);
    // The layout follows the surface: the right and top margins (0.315 and
    // 0.615 inch) stay outside the clip rectangle.
    EXPECT_NEAR(b[32], v.xmax - 31.5f, 1e-3f);
    EXPECT_NEAR(b[34], v.ymax - 61.5f, 1e-3f);
  }
}

}  // namespace
