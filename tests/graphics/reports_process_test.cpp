// The library's reports through the real driver: out-of-bounds lines and
// too-few-points messages share standard error with the ReGIS bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/terminal_file.h"

namespace {

using vxhost::Driver;
using vxtest::TerminalDrawing;

// A clip rectangle with whole-unit edges (the initial one has its edges on
// half units), so that clipped ends round the same whatever the last bit.
const std::vector<float> kWholeUnitClip{32, 100, 33, 700, 34, 100, 35, 350};

// Out through the right edge, back in inside the edge's tolerance band
// (600 * 0.0001 device units), then straight up inside the band: clipped,
// rejected, drawn unchanged.
const std::vector<float> kLeavingX{0.25f, 1.5f, 0.90444f, 0.90444f};
const std::vector<float> kLeavingY{0.25f, 0.25f, 0.25f, 0.5f};

TEST_F(TerminalDrawing, PolylineLeavingTheClipRectangleIsReportedPerSegment) {
  set(kWholeUnitClip);
  const Driver::Point r = d().lines(kLeavingX, kLeavingY);
  EXPECT_EQ(r.x, 0.90444f);
  EXPECT_EQ(r.y, 0.5f);
  EXPECT_EQ(output(),
            "\x1b\\Lines out of bounds X= 1.5 Y= 0.25\n"
            "\x1bPpP[238,152]W(P1)V[700,152]"
            "\x1b\\Lines out of bounds X= 0.90444 Y= 0.25\n"
            "\x1bPpP[700,152]V[700,227]\x1b\\");
}

TEST_F(TerminalDrawing, NegativeMessageControlSuppressesReportsButNotDrawing) {
  set(kWholeUnitClip);
  set({96, -1});
  d().lines(kLeavingX, kLeavingY);
  EXPECT_EQ(output(),
            "\x1b\\\x1bPpP[238,152]W(P1)V[700,152]"
            "\x1b\\\x1bPpP[700,152]V[700,227]\x1b\\");
  const std::vector<float> one{0.5f};
  d().lines(one, one);
  EXPECT_EQ(output(), "\x1b\\");
}

TEST_F(TerminalDrawing, SegmentsAreDrawnAndReportedOneByOne) {
  set(kWholeUnitClip);
  const std::vector<float> x0{0.25f, 0.6f}, y0{0.25f, 0.5f}, x1{0.75f, -1.0f}, y1{0.75f, 0.5f};
  const Driver::Point r = d().segments(x0, y0, x1, y1);
  EXPECT_EQ(r.reply, 'S');
  EXPECT_EQ(r.x, -1.0f);
  EXPECT_EQ(r.y, 0.5f);
  // The second one leaves through the left edge.
  EXPECT_EQ(output(),
            "\x1bPpP[238,152]W(P1)V[591,302]"
            "\x1b\\Line segments out of bounds X= 0.6 Y= 0.5\n"
            "\x1bPpP[485,227]V[100,227]\x1b\\");
}

TEST_F(TerminalDrawing, TooFewPointsOrCharactersGetTheRoutinesMessage) {
  const std::vector<float> x{0.25f, 0.75f}, y{0.25f, 0.75f}, one{0.5f}, none;
  d().lines(x, y);
  output();
  const Driver::Point r = d().lines(one, one);
  EXPECT_EQ(r.x, 0.75f);  // the previous line's end is kept
  EXPECT_EQ(r.y, 0.75f);
  EXPECT_EQ(output(), "\x1b\\GR-Z Error from Routine zlinsz\nNeeds at least 2 points\n");
  d().segments(none, none, none, none);
  EXPECT_EQ(output(), "\x1b\\GR-Z Error from Routine zsegsz\nNumber of points not positive\n");
  d().points(none, none);
  EXPECT_EQ(output(), "\x1b\\GR-Z Error from Routine zpntsz\nNumber of points not positive\n");
  const Driver::Point t = d().text(0.5f, 0.5f, 0.0f, "");
  EXPECT_EQ(t.x, 0.0f);
  EXPECT_EQ(output(),
            "\x1b\\GR-Z Error from Routine ztextz\nNumber of characters not positive\n");
}

TEST_F(TerminalDrawing, TextOutsideIsReportedOnceAndTheRestDrawn) {
  // adj 0.25 of two characters puts the first cell centre on the point.
  d().text(-0.01f, 0.25f, 0.25f, "AB");
  EXPECT_EQ(output(),
            "\x1b\\Text string: AB\n out of bounds at X= -0.01 Y= 0.25\n"
            "\x1bPpP[59,159]W(P1)T(D0S1D0)T'B'\x1b\\");
  // Wholly outside: still one report.
  d().text(-0.5f, 0.25f, 0.25f, "AB");
  EXPECT_EQ(output(), "\x1b\\Text string: AB\n out of bounds at X= -0.5 Y= 0.25\n\x1b\\");
}

TEST_F(TerminalDrawing, PointsOutsideAreReportedAndNotDrawn) {
  const std::vector<float> x{0.3f, 1.5f}, y{0.3f, 0.3f};
  const Driver::Point r = d().points(x, y);
  EXPECT_EQ(r.reply, 'P');
  EXPECT_EQ(r.x, 1.5f);
  EXPECT_EQ(r.y, 0.3f);
  EXPECT_EQ(output(),
            "\x1bPpP[269,174]W(P1)T(D0S1D0)T'O'"
            "\x1b\\Points out of bounds X= 1.5 Y= 0.3\n\x1b\\");
}

}  // namespace
