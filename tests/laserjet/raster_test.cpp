// Lines, dash patterns, halftones and polygon fill in the LaserJet bitmap.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "laserjet/device.h"
#include "lj_fixture.h"

namespace {

using vxtest::LaserJetPage;

using DotSet = std::set<std::pair<int, int>>;

// Every set dot with X < w and Y < h.
DotSet dots_in(int w, int h) {
  DotSet s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (vx::lj_dot(x, y)) s.insert({x, y});
  return s;
}

// The X of the set dots of one scanline.
std::vector<int> row_dots(int y, int w) {
  std::vector<int> xs;
  for (int x = 0; x < w; ++x)
    if (vx::lj_dot(x, y)) xs.push_back(x);
  return xs;
}

class Raster : public LaserJetPage {
 protected:
  void SetUp() override {
    LaserJetPage::SetUp();
    start(75, false);
  }
  // A device point for a dot.
  void seek(int x, int y) { vx::hplj_zseekz(static_cast<float>(x), dev_y(y)); }
  void line_to(int x, int y) { vx::hplj_zlinez(static_cast<float>(x), dev_y(y)); }
  void fill(std::vector<vx::Dot> v, int halftone) {
    vx::ras_FillPolygon({static_cast<int>(v.size()), v}, vx::lj_halftone(halftone));
  }
};

TEST_F(Raster, BresenhamWalkSetsTheListedDots) {
  vx::lj_set_line_type(1);
  vx::lj_draw_line(0, 0, 5, 2);
  EXPECT_EQ(dots_in(10, 10), (DotSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  // The reverse and the steep walks include both ends, one dot per major step.
  vx::lj_draw_line(9, 20, 2, 20);
  EXPECT_EQ(row_dots(20, 12), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  vx::lj_draw_line(30, 30, 31, 36);
  DotSet steep;
  for (const auto& d : dots_in(40, 40))
    if (d.first >= 30) steep.insert(d);
  EXPECT_EQ(steep.size(), 7u);
  EXPECT_TRUE(steep.count({30, 30}) && steep.count({31, 36}));
  // A zero-length line is one dot.
  vx::lj_draw_line(50, 50, 50, 50);
  EXPECT_TRUE(vx::lj_dot(50, 50));
}

TEST_F(Raster, DashesContinueAcrossLines) {
  vx::bgrp(vx::bg_line_type) = 2;
  seek(0, 0);
  line_to(9, 0);
  line_to(19, 0);  // the corner dot 9 is walked again, the count runs on
  EXPECT_EQ(row_dots(0, 30), (std::vector<int>{3, 7, 10, 14, 18}));
  // A new selection starts the pattern afresh.
  vx::lj_set_line_type(2);
  vx::lj_draw_line(0, 5, 9, 5);
  EXPECT_EQ(row_dots(5, 30), (std::vector<int>{3, 7}));
}

TEST_F(Raster, LineTypesBeyondEightMapOntoTheTable) {
  const int mapped[][2] = {{0, 0}, {1, 1}, {8, 8}, {9, 1}, {10, 2}, {16, 8}, {17, 1}, {-1, 7}, {-8, 8}};
  for (const auto& m : mapped) EXPECT_EQ(vx::lj_map_line_type(m[0]), m[1]) << m[0];

  auto pattern = [](int lt) {
    vx::lj_set_line_type(lt);
    vx::lj_draw_line(0, 40, 39, 40);
    std::vector<int> xs = row_dots(40, 40);
    for (int x = 0; x < 40; ++x) vx::lj_clear_dot(x, 40);
    return xs;
  };
  EXPECT_TRUE(pattern(0).empty());
  EXPECT_EQ(pattern(1).size(), 40u);
  EXPECT_EQ(pattern(9), pattern(1));
  EXPECT_EQ(pattern(10), pattern(2));
  EXPECT_EQ(pattern(-1), pattern(7));
  EXPECT_EQ(pattern(7), (std::vector<int>{4, 6, 8, 13, 15, 17, 22, 24, 26, 31, 33, 35}));
  EXPECT_EQ(pattern(3), (std::vector<int>{3, 4, 5, 6, 10, 14, 15, 16, 17, 21, 25, 26, 27, 28, 32, 36, 37, 38, 39}));
}

TEST_F(Raster, ColourZeroErasesWhateverTheLineType) {
  fill({{0, 0}, {20, 0}, {20, 4}, {0, 4}}, 16);
  vx::bgrp(vx::bg_colour) = 0;
  vx::bgrp(vx::bg_line_type) = 2;
  seek(0, 2);
  line_to(20, 2);
  EXPECT_TRUE(row_dots(2, 30).empty());
  EXPECT_EQ(row_dots(1, 30).size(), 21u);
  // A polygon in colour 0 clears its whole area.
  fill({{0, 0}, {20, 0}, {20, 4}, {0, 4}}, vx::lj_colour_halftone(0.0f));
  EXPECT_TRUE(dots_in(30, 10).empty());
}

TEST_F(Raster, PolylinesAndSegmentsAreClipped) {
  // The clip rectangle x 10..50, y 10..50 (device units).
  vx::bgrp(vx::bg_clip_xmin) = 10;
  vx::bgrp(vx::bg_clip_xmax) = 50;
  vx::bgrp(vx::bg_clip_ymin) = dev_y(50);
  vx::bgrp(vx::bg_clip_ymax) = dev_y(10);
  const float x[] = {0, 30, 30};
  const float y[] = {dev_y(30), dev_y(30), dev_y(40)};
  vx::laserjet_device().lines({x, y, 3});
  EXPECT_EQ(row_dots(30, 60).front(), 10);
  EXPECT_EQ(row_dots(30, 60).back(), 30);
  EXPECT_TRUE(vx::lj_dot(30, 40));

  const float x0[] = {0, 20}, y0[] = {dev_y(20), dev_y(0)};
  const float x1[] = {5, 20}, y1[] = {dev_y(20), dev_y(60)};
  vx::laserjet_device().segments({x0, y0, x1, y1, 2});  // the first lies outside, the second is cut
  EXPECT_TRUE(row_dots(20, 10).empty());
  EXPECT_FALSE(vx::lj_dot(20, 9));
  EXPECT_TRUE(vx::lj_dot(20, 10));
  EXPECT_TRUE(vx::lj_dot(20, 50));
  EXPECT_FALSE(vx::lj_dot(20, 51));
}

TEST_F(Raster, APolylineOfOnePointDrawsAndReportsNothing) {
  const float x[] = {5}, y[] = {dev_y(5)};
  testing::internal::CaptureStderr();
  vx::laserjet_device().lines({x, y, 1});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(dots_in(20, 20).empty());
  EXPECT_EQ(vx::lj.nothing_drawn, 1);
}

TEST(LaserJetHalftones, OrderedDitherTiles) {
  for (int k = 0; k < vx::kHalftoneCount; ++k) {
    int ink = 0;
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y) ink += vx::lj_halftone_ink(vx::lj_halftone(k), x, y);
    EXPECT_EQ(ink, 16 * k) << k;
  }
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      EXPECT_EQ(vx::lj_halftone_ink(vx::lj_halftone(8), x, y), (x + y) % 2 == 0) << x << "," << y;
  // Bit (X mod 16) * 16 + (Y mod 16), least significant first: pattern 1
  // inks X and Y in 0, 4, 8, 12, so the first two bytes are 0x11.
  EXPECT_EQ(vx::lj_halftone(1)[0], 0x11);
  EXPECT_EQ(vx::lj_halftone(1)[1], 0x11);
  EXPECT_EQ(vx::lj_halftone(1)[2], 0x00);
  EXPECT_EQ(vx::lj_halftone(1)[8], 0x11);  // X = 4
}

TEST(LaserJetHalftones, ColourChoosesTheHalftone) {
  const std::pair<float, int> cases[] = {{0.0f, 0},  {1.0f, 16},  {11.0f, 16}, {8.0f, 8},  {2.0f, 6},
                                         {10.0f, 13}, {0.5f, 5},  {-0.5f, 5},  {-3.0f, 11}, {21.0f, 16}};
  for (const auto& [colour, halftone] : cases) EXPECT_EQ(vx::lj_colour_halftone(colour), halftone) << colour;
}

TEST_F(Raster, TriangleFillHasASingleApexDot) {
  fill({{10, 10}, {20, 30}, {0, 30}}, 16);
  EXPECT_EQ(row_dots(10, 40), (std::vector<int>{10}));
  EXPECT_TRUE(row_dots(9, 40).empty());
  EXPECT_TRUE(row_dots(31, 40).empty());
  for (int y = 10; y <= 30; ++y) {
    const std::vector<int> xs = row_dots(y, 40);
    ASSERT_FALSE(xs.empty()) << y;
    EXPECT_EQ(xs.back() - xs.front() + 1, static_cast<int>(xs.size())) << "one span on " << y;
    EXPECT_LE(xs.front(), 10);
    EXPECT_GE(xs.back(), 10);
  }
  EXPECT_EQ(row_dots(30, 40).front(), 0);
  EXPECT_EQ(row_dots(30, 40).back(), 20);
  EXPECT_EQ(row_dots(20, 40), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(Raster, MonotoneVerticesBelongToOneEdge) {
  // A diamond: the left and right vertices are passed through, so their
  // scanline gets one span and nothing doubles up.
  fill({{10, 0}, {20, 10}, {10, 20}, {0, 10}}, 16);
  EXPECT_EQ(row_dots(10, 30).size(), 21u);
  EXPECT_EQ(row_dots(0, 30), (std::vector<int>{10}));
  EXPECT_EQ(row_dots(20, 30), (std::vector<int>{10}));
  EXPECT_EQ(row_dots(5, 30), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(Raster, DegeneratePolygons) {
  fill({{0, 5}, {10, 5}, {20, 5}}, 16);
  EXPECT_TRUE(dots_in(30, 30).empty());
  // Two points: two equal edges, one dot per scanline.
  fill({{5, 5}, {10, 15}}, 16);
  for (int y = 5; y <= 15; ++y) EXPECT_EQ(row_dots(y, 30).size(), 1u) << y;
  EXPECT_TRUE(row_dots(4, 30).empty());
  EXPECT_TRUE(row_dots(16, 30).empty());
  fill({}, 16);
  fill({{3, 3}}, 16);
  EXPECT_EQ(dots_in(30, 30).size(), 11u);
}

TEST_F(Raster, FillsAreOpaqueHalftones) {
  fill({{0, 0}, {15, 0}, {15, 15}, {0, 15}}, 16);
  fill({{0, 0}, {15, 0}, {15, 15}, {0, 15}}, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(vx::lj_dot(x, y), (x + y) % 2 == 0) << x << "," << y;
}

TEST_F(Raster, PolygonRequestUsesTheColourAndDeviceCoordinates) {
  vx::bgrp(vx::bg_colour) = 8;
  const float x[] = {0, 15, 15, 0};
  const float y[] = {dev_y(0), dev_y(0), dev_y(15), dev_y(15)};
  vx::hplj_zpolyz(x, y, 4);
  EXPECT_EQ(dots_in(20, 20).size(), 128u);
  EXPECT_TRUE(vx::lj_dot(0, 0));
  EXPECT_FALSE(vx::lj_dot(1, 0));
  EXPECT_EQ(vx::lj.colour, 8.0f);  // the move to (0, 0) brought the colour up to date
}

TEST_F(Raster, VerticesBeyondTheEdgeTableAreCut) {
  // A band from far above the page to far below it fills every scanline of the
  // page as the part within the table would.
  fill({{10, -100000}, {20, -100000}, {20, 100000}, {10, 100000}}, 16);
  for (int y : {0, 1, 400, 793, 794}) EXPECT_EQ(row_dots(y, 30), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})) << y;
  // A slanted edge keeps its slope where it enters the page: x = y + 400.
  vx::lj_drop_page();
  start(75, false);
  fill({{0, -400}, {1200, 800}, {0, 800}}, 16);
  EXPECT_EQ(row_dots(0, 600).size(), 401u);
  EXPECT_EQ(row_dots(100, 600).size(), 501u);
  EXPECT_EQ(row_dots(300, 600).size(), 600u);
  // Huge spans are walked only over the page.
  fill({{-2000000000 / 8, 500}, {2000000000 / 8, 500}, {0, 510}}, 16);
  EXPECT_EQ(row_dots(500, 600).size(), 600u);
}

}  // namespace

namespace {

TEST_F(Raster, ValuesThatAreNotNumbersStayHarmless) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(vx::lj_colour_halftone(nan), 5);
  EXPECT_EQ(vx::lj_colour_halftone(inf), 5);
  const vx::Dot d = vx::lj_to_dots(nan, inf);
  EXPECT_EQ(d.x, 0);
  EXPECT_LT(d.y, -100000);
  const float x[] = {nan, 10, 1e30f}, y[] = {dev_y(10), nan, -1e30f};
  vx::hplj_zpolyz(x, y, 3);
  vx::laserjet_device().lines({x, y, 3});
  vx::bgrp(vx::bg_cex) = nan;
  vx::hplj_ztextz(10, dev_y(10), "AB", 2, 0.0f);
  vx::bgrp(vx::bg_cex) = 1e30f;  // every glyph point lands on the same far-away dot
  vx::hplj_ztextz(10, dev_y(10), "AB", 2, 0.0f);
  EXPECT_TRUE(dots_in(5, 5).empty());
}

}  // namespace

namespace {

// The line walk step by step, with the dash pattern of line type 3.
struct ReferenceWalk {
  std::vector<int> pattern{0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1};
  std::size_t pos = 0;
  DotSet dots;
  void plot(int x, int y) {
    if (pattern[pos] == 1) dots.insert({x, y});
    pos = (pos + 1) % pattern.size();
  }
  void line(int x0, int y0, int x1, int y1) {
    const int ax = 2 * std::abs(x1 - x0), ay = 2 * std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    int x = x0, y = y0;
    if (ax > ay) {
      for (int d = ay - (ax >> 1);; x += sx, d += ay) {
        plot(x, y);
        if (x == x1) break;
        if (d >= 0) y += sy, d -= ax;
      }
    } else {
      for (int d = ax - (ay >> 1);; y += sy, d += ax) {
        plot(x, y);
        if (y == y1) break;
        if (d >= 0) x += sx, d -= ay;
      }
    }
  }
};

TEST_F(Raster, LinesLeavingTheBitmapWalkAsIfWhole) {
  // The walk skips the stretches off the bitmap; dots and dashes must come
  // out as if every step had been taken, dashed or solid, on either page.
  for (const auto& [line_type, landscape] : {std::pair{3, false}, std::pair{1, false}, std::pair{1, true}}) {
    vx::lj_drop_page();
    start(75, landscape);
    const int w = vx::lj_x_end(), h = vx::lj_y_end();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> xs(-300, w + 300), ys(-300, h + 300);
    ReferenceWalk ref;
    if (line_type == 1) ref.pattern = {1};
    vx::lj_set_line_type(line_type);
    for (int k = 0; k < 400; ++k) {
      const int x0 = xs(rng), y0 = ys(rng), x1 = xs(rng), y1 = ys(rng);
      ref.dots.clear();
      ref.line(x0, y0, x1, y1);
      vx::lj_draw_line(x0, y0, x1, y1);
      if (line_type != 1) {
        ASSERT_EQ(static_cast<std::size_t>(vx::lj.dash_pos), ref.pos) << x0 << "," << y0 << " " << x1 << "," << y1;
      }
      DotSet on_page;
      for (const auto& d : ref.dots)
        if (d.first >= 0 && d.first < w && d.second >= 0 && d.second < h) on_page.insert(d);
      std::size_t set = 0;
      for (std::uint8_t byte : vx::lj.bitmap) set += static_cast<std::size_t>(std::popcount(byte));
      ASSERT_EQ(set, on_page.size()) << x0 << "," << y0 << " " << x1 << "," << y1;
      for (const auto& d : on_page) {
        ASSERT_TRUE(vx::lj_dot(d.first, d.second)) << d.first << "," << d.second;
        vx::lj_clear_dot(d.first, d.second);
      }
    }
  }
}

}  // namespace

namespace {

// The fill as the scan-conversion rule reads, dot by dot: edges in their
// lists, the active list in list order, each crossing inserted after equal
// ones, every dot of a span set or cleared by the pattern.
void reference_fill(const std::vector<vx::Dot>& v, const vx::HalftoneTile& pattern) {
  struct E {
    int ymin, ymax, x, err, dy, xstep, dxabs;
  };
  const int n = static_cast<int>(v.size());
  std::vector<std::vector<E>> lists(vx::kEdgeTableRows);
  auto advance = [](E& e) {
    e.err += e.dxabs;
    while (e.err >= e.dy) {
      e.x += e.xstep;
      e.err -= e.dy;
    }
  };
  for (int i = 0; i < n; ++i) {
    const vx::Dot p = v[static_cast<std::size_t>(i)], q = v[static_cast<std::size_t>((i + 1) % n)];
    if (p.y == q.y) continue;
    vx::Dot r = p;
    for (int k = 2; k <= n; ++k) {
      const vx::Dot c = v[static_cast<std::size_t>((i + k) % n)];
      if (c.y != q.y) {
        r = c;
        break;
      }
    }
    const bool rising = q.y > p.y;
    const vx::Dot lo = rising ? p : q, hi = rising ? q : p;
    E e{lo.y, hi.y, lo.x, (hi.y - lo.y) >> 1, hi.y - lo.y, (hi.x > lo.x) - (hi.x < lo.x), std::abs(p.x - q.x)};
    if (rising && r.y > q.y) --e.ymax;
    if (!rising && r.y < q.y) {
      ++e.ymin;
      advance(e);
    }
    auto& list = lists[static_cast<std::size_t>(e.ymin)];
    list.insert(list.begin(), e);
  }
  int y = 0;
  while (y < vx::kEdgeTableRows && lists[static_cast<std::size_t>(y)].empty()) ++y;
  if (y == vx::kEdgeTableRows) return;
  std::vector<E> active;
  for (;; ++y) {
    std::erase_if(active, [y](const E& e) { return e.ymax < y; });
    for (const E& e : lists[static_cast<std::size_t>(y)]) active.push_back(e);
    if (active.empty()) return;
    std::vector<int> spans;
    for (E& e : active) {
      auto at = spans.begin();
      while (at != spans.end() && *at <= e.x) ++at;
      spans.insert(at, e.x);
      advance(e);
    }
    if (spans.size() % 2 != 0) spans.push_back(spans.back());
    for (std::size_t k = 0; k + 1 < spans.size(); k += 2)
      for (int x = std::max(spans[k], 0); x <= std::min(spans[k + 1], vx::lj_x_end() - 1); ++x) {
        if (vx::lj_halftone_ink(pattern, x, y)) {
          vx::lj_set_dot(x, y);
        } else {
          vx::lj_clear_dot(x, y);
        }
      }
  }
}

TEST_F(Raster, FillMatchesTheDotByDotRuleInBothOrientations) {
  // Stars, zigzags and combs whose edges cross and tie, with spans that run
  // off the bitmap at both sides; every halftone, in both page orientations.
  std::mt19937 rng(23);
  for (bool landscape : {false, true}) {
    vx::lj_drop_page();
    start(75, landscape);
    const int w = vx::lj_x_end(), h = vx::lj_y_end();
    std::uniform_int_distribution<int> xs(-40, w + 40), ys(0, h - 1), count(3, 60);
    std::vector<std::uint8_t> expected;
    for (int k = 0; k < 60; ++k) {
      std::vector<vx::Dot> v;
      if (k % 3 == 2) {
        // A comb: many edges on every scanline, tied crossings included.
        const int teeth = count(rng), top = ys(rng) / 2, bottom = top + ys(rng) / 2;
        for (int t = 0; t < teeth; ++t) {
          const int left = 3 * t + k % 5;
          v.push_back({left, t == 0 ? bottom : bottom - 5});
          v.push_back({left, top});
          v.push_back({left + 1 + t % 2, top + t % 3});
          v.push_back({left + 1 + t % 2, t == teeth - 1 ? bottom : bottom - 5});
        }
      } else {
        const int m = count(rng);
        for (int i = 0; i < m; ++i) v.push_back({xs(rng), ys(rng)});
      }
      const vx::HalftoneTile& tile = vx::lj_halftone(k % vx::kHalftoneCount);
      std::vector<std::uint8_t> before = vx::lj.bitmap;
      reference_fill(v, tile);
      expected = vx::lj.bitmap;
      vx::lj.bitmap = before;
      fill(v, k % vx::kHalftoneCount);
      ASSERT_EQ(vx::lj.bitmap, expected) << (landscape ? "landscape" : "portrait") << " polygon " << k;
    }
  }
}

}  // namespace
