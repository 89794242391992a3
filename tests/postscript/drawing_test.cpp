// Page bodies: relative steps, paths, rectangles, the path limit, segments,
// points, text and parameter changes.
#include <string>
#include <vector>

#include "postscript/device.h"
#include "postscript/ps_fixture.h"
#include "records/entries.h"

namespace {

using vxtest::PsTest;

// Compares the exact text a drawing call appends to the page body with the operators expected.
// PsDrawing starts each test with the frame begun and the page header already written, so the
// header falls before the mark and only drawing shows up in since_mark(). The pen writes an
// absolute move and then steps relative to the last raster point, so the order of calls within a
// test is part of its expected output. Parameters are set in the shared block through bgrp and
// reach the document when something is next drawn.
class PsDrawing : public PsTest {
 protected:
  void SetUp() override {
    PsTest::SetUp();
    ASSERT_EQ(frame(), 1);
    vx::ps_begin_page();
    mark();
    messages();
  }
  // The count comes from x alone, so y must hold at least as many values.
  void polyline(const std::vector<float>& x, const std::vector<float>& y) {
    vx::ps_zlinsz(x, y, static_cast<int>(x.size()));
  }
};

TEST_F(PsDrawing, PolylineIsOneAbsoluteMoveThenRelativeSteps) {
  // Steps are differences between raster points: 100 to 150 in x is 50 x, 100 down to 60 in y is
  // 40 z, and 150 back to 90 is 60 w.
  polyline({100, 150, 150, 90}, {100, 100, 60, 60});
  EXPECT_EQ(since_mark(), "B\n100 100 m\n50 x\n40 z\n60 w\nE\n");
}

TEST_F(PsDrawing, EveryDirectionHasANonNegativeStep) {
  // The letter carries the direction, so the numbers stay positive. A diagonal gives the x
  // distance first: (100, 100) to (130, 80) is 30 right and 20 down, hence 30 20 j.
  const struct {
    float x, y;
    const char* step;
  } cases[] = {{100, 130, "30 y\n"},    {100, 70, "30 z\n"},     {130, 100, "30 x\n"},
               {70, 100, "30 w\n"},     {130, 120, "30 20 h\n"}, {130, 80, "30 20 j\n"},
               {70, 120, "30 20 k\n"}, {70, 80, "30 20 l\n"}};
  for (const auto& c : cases) {
    mark();
    polyline({100, c.x}, {100, c.y});
    EXPECT_EQ(since_mark(), std::string("B\n100 100 m\n") + c.step + "E\n") << c.step;
  }
}

TEST_F(PsDrawing, RepeatedPointsCostNothingButAMoveThenLineIsADot) {
  vx::ps_zseekz(10, 10);
  vx::ps_zlinez(10.2f, 9.8f);   // same raster point right after a move: a dot
  vx::ps_zlinez(10.4f, 10.3f);  // same point again, no move before: nothing
  vx::ps_zlinez(12, 10);
  vx::ps_zseekz(12.2f, 10);  // a move to where we are: nothing
  vx::ps_zlinez(12, 10);     // but the line after it is drawn
  EXPECT_EQ(since_mark(), "10 10 m\n0 y\n2 x\n0 y\n");
  // All three points round to (5, 5), so the polyline shrinks to a dot: the first line after the
  // move writes 0 y and the next one nothing.
  polyline({5, 5.3f, 5.1f}, {5, 5.2f, 4.9f});
  EXPECT_EQ(since_mark(), "10 10 m\n0 y\n2 x\n0 y\nB\nE\n5 5 m\n0 y\nE\n");
}

TEST_F(PsDrawing, LineAfterLostPositionReanchors) {
  vx::ps_zseekz(10, 10);
  vx::ps_reset_pen();  // as after a parameter change
  // A relative step needs a known current point, so with the pen lost the line first restates its
  // start with M and only then writes 10 x.
  vx::ps_zlinez(20, 10);
  EXPECT_EQ(since_mark(), "10 10 m\n10 10 M\n10 x\n");
}

TEST_F(PsDrawing, AxisAlignedRectanglesBecomeOneOperator) {
  const std::vector<float> vx5 = {10, 10, 40, 40, 10}, vy5 = {20, 50, 50, 20, 20};
  // The operator takes the two sizes and the lower left corner: x from 10 to 40 and y from 20 to
  // 50 become 30 30 10 20. The other cases each miss one condition and stay as steps: a polyline
  // of four points does not return to its start, one has no width, and one ends a single raster
  // away, at y 21 instead of 20.
  const struct {
    const char* what;
    std::vector<float> x, y;
    bool polygon;
    const char* expected;
  } cases[] = {
      {"closed polyline", vx5, vy5, false, "30 30 10 20 c\n"},
      {"horizontal first", {40, 10, 10, 40, 40}, {50, 50, 20, 20, 50}, false, "30 30 10 20 c\n"},
      {"polygon of four", {10, 10, 40, 40}, {20, 50, 50, 20}, true, "30 30 10 20 b\n"},
      {"polyline of four", {10, 10, 40, 40}, {20, 50, 50, 20}, false,
       "B\n10 20 m\n30 y\n30 x\n30 z\nE\n"},
      {"zero width", {10, 10, 10, 10, 10}, {20, 50, 50, 20, 20}, false,
       "B\n10 20 m\n30 y\n30 z\nE\n"},
      {"not closed", {10, 10, 40, 40, 10}, {20, 50, 50, 20, 21}, false,
       "B\n10 20 m\n30 y\n30 x\n30 z\n30 1 k\nE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mark();
    if (c.polygon) {
      vx::ps_zpolyz(c.x, c.y, static_cast<int>(c.x.size()));
    } else {
      polyline(c.x, c.y);
    }
    EXPECT_EQ(since_mark(), c.expected);
  }
  mark();
  // Repeating the first point at the end makes no difference to a polygon: five points give the
  // same b operator as four.
  vx::ps_zpolyz(vx5, vy5, 5);
  EXPECT_EQ(since_mark(), "30 30 10 20 b\n");
}

TEST_F(PsDrawing, LongPathsAreCutAtThePathLimit) {
  std::vector<float> x, y;
  // 753 points make 752 steps, two more than the limit. Since y rises by one each time, no point
  // repeats its predecessor and every step counts.
  for (int i = 0; i < 753; ++i) {
    x.push_back(static_cast<float>(i % 2 == 0 ? 0 : 1) + static_cast<float>(i) * 0.0f);
    y.push_back(static_cast<float>(i));
  }
  polyline(x, y);
  std::string expected = "B\n0 0 m\n";
  for (int i = 1; i < 753; ++i) {
    expected += i % 2 == 1 ? "1 1 h\n" : "1 1 k\n";
    // The cut comes right after step 750, and steps 751 and 752 carry on relative to the same
    // point without a new move.
    if (i == 750) expected += "C % limitcheck avoid max=750\n";
  }
  expected += "E\n";
  EXPECT_EQ(since_mark(), expected);
}

TEST_F(PsDrawing, SmallCountsDrawNothing) {
  polyline({1}, {1});
  // A negative count must be caught before it is used as a length, even though the vectors do hold
  // points.
  vx::ps_zpolyz(std::vector<float>{1, 2}, std::vector<float>{1, 2}, -3);
  vx::postscript_device().segments({{}, {}, {}, {}, 0});
  EXPECT_EQ(since_mark(), "");
}

TEST_F(PsDrawing, SegmentsAreMovesAndLinesEndedByOnePath) {
  // The second segment starts away from the end of the first, so it needs its own move, but no E
  // comes between them. Its x stays at 50 while y goes from 50 to 80, giving 30 y.
  const std::vector<float> x0 = {10, 50}, y0 = {10, 50}, x1 = {30, 50}, y1 = {10, 80};
  vx::postscript_device().segments({x0, y0, x1, y1, 2});
  EXPECT_EQ(since_mark(), "10 10 m\n20 x\n50 50 m\n30 y\nE\n");
}

TEST_F(PsDrawing, UserCoordinatesGoThroughTheTransformAndTheFittedBox) {
  vx::bgrp(vx::bg_x_offset) = 50;
  vx::bgrp(vx::bg_x_scale) = 100;
  vx::bgrp(vx::bg_y_offset) = 20;
  vx::bgrp(vx::bg_y_scale) = 200;
  // The box is changed after the frame has begun, so the expected numbers also show that it is
  // read when drawing.
  vx::ps.fig_widthPS = 300;   // half the device width
  vx::ps.fig_heightPS = 800;  // twice its height
  polyline({0, 1.004f}, {0, 0.5f});
  // x: (50 -> 25), (150.4 -> 75.2 -> 75); y: (20 -> 40), (120 -> 240).
  EXPECT_EQ(since_mark(), "B\n25 40 m\n50 200 h\nE\n");
}

TEST_F(PsDrawing, CharacterPointsAreMarkedAtEveryNewPosition) {
  // The third point rounds to (15, 10), where the second already is, so four points leave only
  // three positions.
  const std::vector<float> x = {10, 15, 15.2f, 15}, y = {10, 10, 10, 20};
  vx::ps_zpntsz(x, y, 4);
  EXPECT_EQ(since_mark(), "/Pc Pu B\n10 10 m\n5 x\n10 y\nPd\n");
  // The whole part, 42, picks the procedure, while Sp still receives the unrounded 42.7.
  vx::bgrp(vx::bg_plot_char) = 42.7f;  // "*": the procedure Bu
  vx::ps_zpntsz(x, y, 0);  // the path of moves is ended before the change
  vx::ps_zflshz();
  EXPECT_EQ(since_mark(), "/Pc Pu B\n10 10 m\n5 x\n10 y\nPd\nE\n42.7 Sp\n/Bu Pu B\nPd\n");
}

TEST_F(PsDrawing, PlottingSymbolsDrawThroughTheSymbolRule) {
  vx::bgrp(vx::bg_plot_char) = 0;  // squares 0.4 * 0.15 inch across: 6 rasters
  // Six rasters centred on 100 start at 100 - 3 = 97, which gives the corner 97 97.
  const std::vector<float> x = {100}, y = {100};
  vx::ps_zpntsz(x, y, 1);
  EXPECT_EQ(since_mark(), "0 Sp\n6 6 97 97 c\n");
  mark();
  vx::bgrp(vx::bg_plot_char) = 15;  // filled square: a polygon of four
  // The symbol size was zero until here, so the character height set the size. Now 0.2 inch at 100
  // rasters per inch is 20 rasters, and the corner is 100 - 10 = 90.
  vx::bgrp(vx::bg_symbol_size) = 0.2f;
  vx::ps_zpntsz(x, y, 1);
  EXPECT_EQ(since_mark(), "15 Sp\n20 20 90 90 b\n");
}

TEST_F(PsDrawing, TextIsAStringLiteralAtItsRasterPoint) {
  // The parenthesis is escaped so that it cannot unbalance the literal. Three characters are 27
  // units wide; centred on 200 they run from 186.5 to 213.5, the end position checked below.
  vx::ps_ztextz(200, 300, "a(b", 3, 0.5f);
  EXPECT_EQ(since_mark(), "(a\\(b) 200 300 0.5 T\n");
  // zcposz: 0.09 inch per character, 100 user units per inch: dx = 9.
  EXPECT_FLOAT_EQ(vx::bgrp(vx::bg_text_end_x), 200 - 9 + 27 - 4.5f);
  EXPECT_FLOAT_EQ(vx::bgrp(vx::bg_text_end_y), 300);
  mark();
  // Unprintable bytes become three-digit octal escapes. With a justification of 1 the string ends
  // at its anchor, so the end position is 10 whatever its width.
  vx::ps_ztextz(10, 10, "\x7f\n", 2, 1);
  EXPECT_EQ(since_mark(), "(\\177\\012) 10 10 1 T\n");
  EXPECT_FLOAT_EQ(vx::bgrp(vx::bg_text_end_x), 10);
}

TEST_F(PsDrawing, TextWithoutExpansionDrawsNothing) {
  vx::bgrp(vx::bg_cex) = 0;
  // A value no drawing here would produce, so that an untouched end position can be told from a
  // recomputed one.
  vx::bgrp(vx::bg_text_end_x) = 7;
  vx::ps_ztextz(200, 300, "abc", 3, 0);
  EXPECT_EQ(since_mark(), "");
  EXPECT_EQ(vx::bgrp(vx::bg_text_end_x), 7);
}

TEST_F(PsDrawing, ParameterChangesReachTheDocumentAtTheNextDrawing) {
  // Index and value pairs. Indices 0 and 201 leave no trace in the output, and the valid pairs
  // after them must still be applied.
  const std::vector<float> pairs = {8, 2, 10, 3, 0, 5, 14, 45, 201, 9, 15, 42, 42};
  vx::postscript_device().change_parameters(pairs, 13);
  EXPECT_EQ(vx::bgrp(vx::bg_line_type), 2);
  EXPECT_EQ(vx::bgrp(vx::bg_colour), 3);
  EXPECT_EQ(vx::bgrp(vx::bg_string_angle), 45);
  EXPECT_EQ(vx::bgrp(vx::bg_plot_char), 42);
  EXPECT_EQ(vx::bgrp(42), 0);  // the odd last index has no value
  EXPECT_EQ(since_mark(), "");
  polyline({0, 1}, {0, 0});
  EXPECT_EQ(since_mark(), "2 St\n3 SC\n45 Sr\n42 Sp\nB\n0 0 m\n1 x\nE\n");
  // A change inside a path ends it first.
  mark();
  // The move opens a path, so the changed setting has to close it with E before So; the line then
  // restates 0 0 with M, as the earlier move no longer holds.
  vx::ps_zseekz(0, 0);
  vx::bgrp(vx::bg_plot_x1) = 0.25f;
  vx::ps_zlinez(5, 0);
  EXPECT_EQ(since_mark(), "0 0 m\nE\n0.25 1 0 1 So\n0 0 M\n5 x\n");
}

// The pen needs no request to have begun the page: on a page still pending
// its first step begins it, and the next steps only draw.
TEST_F(PsTest, ThePenBeginsAPendingPage) {
  // Uses PsTest directly because the PsDrawing set-up would already have begun the page.
  ASSERT_EQ(frame(), 1);
  mark();
  vx::postscript_device().seek({10, 10});
  vx::postscript_device().line({20, 10});
  const std::string page = since_mark();
  EXPECT_TRUE(page.starts_with("\n%%Page: 1 1\n")) << page;
  EXPECT_TRUE(page.ends_with("\n10 10 m\n10 x\n")) << page;
  // The first page comment starts at offset 1, after the newline, so searching from 2 finds only a
  // second one.
  EXPECT_EQ(page.find("%%Page:", 2), std::string::npos);
}

// A reset closes both documents, keeping what was written, and forgets the
// pen and the choice of document.
TEST_F(PsDrawing, ResetClosesTheDocumentsAndForgetsTheRest) {
  polyline({0, 1}, {0, 0});
  // Copied now because the reset empties the name, and the file is read afterwards.
  const std::string name = vx::pgraph.file_name;
  vx::postscript_state.document = vx::PsDocument::PlotFile;
  vx::postscript_device().reset();
  EXPECT_FALSE(vx::pgraph.stream.is_open());
  EXPECT_EQ(vx::pgraph.page_count, 0);
  EXPECT_TRUE(vx::pgraph.file_name.empty());
  EXPECT_EQ(vx::postscript_state.document, vx::PsDocument::Printgraph);
  EXPECT_EQ(vx::ps.pen.lost, 1);
  EXPECT_EQ(vx::ps.current_am[vx::bg_line_type - 1], 0.0f);
  EXPECT_NE(vxtest::read_file(name).find("B\n0 0 m\n1 x\nE\n"), std::string::npos);
}

TEST_F(PsDrawing, BrushAndSpinOnlyReport) {
  vx::BrushEntry brush;
  vx::SpinEntry spin;
  vx::postscript_device().brush(brush, 2);
  vx::postscript_device().spin(spin, 2);
  EXPECT_EQ(since_mark(), "");
  // The set-up drained earlier messages, so the text must match these two lines exactly.
  EXPECT_EQ(messages(), "Cannot draw brushing display in PostScript.\n"
                        "cannot draw spinning display in PostScript yet\n");
}

TEST_F(PsDrawing, TheTwoContextsKeepSeparateDocuments) {
  polyline({0, 1}, {0, 0});
  // This selects the document that frame(), the drawing calls and finish() work on; the first one
  // stays open with its page unfinished.
  vx::postscript_state.document = vx::PsDocument::PlotFile;
  vx::g_printer->file = path("master.ps");
  ASSERT_EQ(frame(), 1);
  polyline({0, 0}, {0, 2});
  const std::string master_doc = finish();
  EXPECT_NE(master_doc.find("\n%%Page: 1 1\n"), std::string::npos);
  EXPECT_NE(master_doc.find("B\n0 0 m\n2 y\nE\nZ\n%%Trailer"), std::string::npos);
  vx::postscript_state.document = vx::PsDocument::Printgraph;
  // Drawing resumes on the page left open before the switch, so both polylines end up on it, the
  // second with its own absolute move.
  polyline({0, 3}, {0, 0});
  const std::string doc = finish();
  EXPECT_NE(doc.find("B\n0 0 m\n1 x\nE\nB\n0 0 m\n3 x\nE\nZ\n%%Trailer"), std::string::npos);
}

}  // namespace
