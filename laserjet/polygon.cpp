// LaserJet polygon fill: halftones, the edge table and the scanline spans.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "core/bgrp.h"
#include "core/counts.h"
#include "core/diag.h"
#include "core/transform.h"
#include "laserjet/laserjet.h"
#include "laserjet/raster.h"

namespace vx {

namespace {

// The ordered-dither matrix, first index X.
constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

constexpr std::array<HalftoneTile, kHalftoneCount> make_halftones() {
  std::array<HalftoneTile, kHalftoneCount> tiles{};
  for (int k = 0; k < kHalftoneCount; ++k) {
    for (int x = 0; x < 16; ++x) {
      for (int y = 0; y < 16; ++y) {
        if (kDither[x % 4][y % 4] < k) {
          const int bit = x * 16 + y;
          tiles[static_cast<std::size_t>(k)][static_cast<std::size_t>(bit / 8)] |=
              static_cast<std::uint8_t>(1u << (bit % 8));
        }
      }
    }
  }
  return tiles;
}

constexpr std::array<HalftoneTile, kHalftoneCount> kHalftones = make_halftones();

// Halftone of colour numbers 1..10 (and on, modulo 10).
constexpr int kColourHalftone[10] = {16, 6, 11, 1, 10, 5, 14, 8, 3, 13};

PolygonFill& fill = lj.fill;

int sign(int v) { return (v > 0) - (v < 0); }

// One scanline down the edge: err += dxabs, then while err >= dy the crossing
// moves one dot and err loses dy (done in one step for steep runs).
template <class E>
void step(E& e) {
  e.err += e.dxabs;
  if (e.err >= e.dy) {
    const int k = (e.err - e.dy) / e.dy + 1;
    e.x += k * e.xstep;
    e.err -= k * e.dy;
  }
}

// Orders the active edges by crossing.  From one scanline to the next the
// crossings mostly keep their order, so insertion costs little; when it
// would move more than a few times the edge count (new edges, crossing
// edges), the whole list is sorted instead, so a scanline never costs more
// than O(k log k).  Equal crossings are interchangeable: the crossing values
// come out as the ascending sequence whatever the order among ties.
void sort_active(std::vector<ActiveEdge>& a) {
  const std::size_t n = a.size();
  std::size_t budget = 4 * n + 16;
  for (std::size_t i = 1; i < n; ++i) {
    if (a[i - 1].x <= a[i].x) continue;
    const ActiveEdge e = a[i];
    std::size_t j = i;
    while (j > 0 && a[j - 1].x > e.x && budget > 0) {
      a[j] = a[j - 1];
      --j;
      --budget;
    }
    a[j] = e;
    if (budget == 0) {
      std::sort(a.begin(), a.end(), [](const ActiveEdge& l, const ActiveEdge& r) { return l.x < r.x; });
      return;
    }
  }
}

// A halftone along one scanline: bit X mod 16 of its 16-dot period, and the
// bytes of dots 8k..8k+7 for even and odd k, the first dot in the most
// significant bit.
struct ScanPattern {
  unsigned along = 0;
  std::uint8_t ink[2] = {0, 0};
};

ScanPattern pattern_along(const HalftoneTile& pattern, int y) {
  ScanPattern p;
  for (int k = 0; k < 16; ++k) {
    if (lj_halftone_ink(pattern, k, y)) {
      p.along |= 1u << k;
      p.ink[k / 8] |= static_cast<std::uint8_t>(0x80u >> (k % 8));
    }
  }
  return p;
}

// Dots from..to (both on the bitmap) of scanline y, set where the pattern
// has ink and cleared elsewhere.
void fill_span(int from, int to, int y, ScanPattern pat) {
  std::uint8_t* const bits = lj.bitmap.data();
  const auto stride = static_cast<std::size_t>(lj.bytes_per_row);
  if (lj.landscape) {
    // The scanline is one bit column: one dot a row, rows running backwards.
    const auto mask = static_cast<std::uint8_t>(0x80u >> (y % 8));
    std::uint8_t* p = bits + static_cast<std::size_t>(lj.rows - from) * stride + static_cast<std::size_t>(y / 8);
    for (int x = from; x <= to; ++x, p -= stride) {
      if ((pat.along >> (x & 15)) & 1u) {
        *p |= mask;
      } else {
        *p &= static_cast<std::uint8_t>(~mask);
      }
    }
    return;
  }
  // The scanline is one row: whole bytes between the end bytes.
  std::uint8_t* const row = bits + static_cast<std::size_t>(y) * stride;
  const int first = from / 8, last = to / 8;
  auto put = [&](int byte, unsigned mask) {
    std::uint8_t& b = row[byte];
    b = static_cast<std::uint8_t>((b & ~mask) | (pat.ink[byte & 1] & mask));
  };
  const unsigned head = 0xFFu >> (from % 8);
  const unsigned tail = (0xFFu << (7 - to % 8)) & 0xFFu;
  if (first == last) {
    put(first, head & tail);
    return;
  }
  put(first, head);
  for (int byte = first + 1; byte < last; ++byte) row[byte] = pat.ink[byte & 1];
  put(last, tail);
}

void clear_table() {
  for (int row : fill.used_rows) fill.table[static_cast<std::size_t>(row)] = -1;
  fill.used_rows.clear();
}

// Keep the side of Y = limit where keep(Y) holds.
template <class Keep>
void clip_against(std::span<const Dot> in, std::vector<Dot>& out, int limit, Keep keep) {
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Dot p = in[i];
    const Dot q = in[(i + 1) % n];
    const bool pin = keep(p.y), qin = keep(q.y);
    if (pin) out.push_back(p);
    if (pin != qin) {
      const double t = static_cast<double>(limit - p.y) / (static_cast<double>(q.y) - p.y);
      out.push_back({lj_round(p.x + t * (static_cast<double>(q.x) - p.x)), limit});
    }
  }
}

}  // namespace

const HalftoneTile& lj_halftone(int k) { return kHalftones[static_cast<std::size_t>(std::clamp(k, 0, 16))]; }

bool lj_halftone_ink(const HalftoneTile& tile, int x, int y) {
  const int bit = (x & 15) * 16 + (y & 15);
  return (tile[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1u;
}

int lj_colour_halftone(float colour) {
  if (colour == 0.0f) return 0;
  const double t = std::trunc(static_cast<double>(colour));
  // |trunc(c)| as an unsigned 32-bit number (a colour beyond that range is
  // taken modulo 2^32), then (value - 1) mod 10 in unsigned arithmetic.
  // A colour that is infinite or not a number counts as 0.
  const double a = std::isfinite(t) ? std::fabs(t) : 0.0;
  const auto u = static_cast<unsigned>(static_cast<unsigned long long>(std::fmod(a, 4294967296.0)));
  const unsigned i = (u - 1u) % 10u;
  return kColourHalftone[i];
}

void lj_clip_to_scanlines(std::span<const Dot> in, std::vector<Dot>& out) {
  clip_against(in, fill.upper, 0, [](int y) { return y >= 0; });
  clip_against(fill.upper, out, kEdgeTableRows - 1, [](int y) { return y <= kEdgeTableRows - 1; });
}

bool lj_build_edges(const LjPolygon& polygon) {
  clear_table();
  fill.edges.clear();
  fill.active.clear();
  const int n = count_within(polygon.n, {polygon.v.size()});
  if (n < 1) return false;
  const auto& v = polygon.v;
  fill.edges.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Dot p = v[static_cast<std::size_t>(i)];
    const Dot q = v[static_cast<std::size_t>((i + 1) % n)];
    if (p.y == q.y) continue;
    // The next vertex after Q that leaves Q's scanline (P itself at the latest).
    Dot r = p;
    for (int k = 2; k <= n; ++k) {
      const Dot c = v[static_cast<std::size_t>((i + k) % n)];
      if (c.y != q.y) {
        r = c;
        break;
      }
    }
    Edge e;
    if (q.y > p.y) {
      e.ymin = p.y;
      e.ymax = q.y;
      e.x = p.x;
      e.xstep = sign(q.x - p.x);
    } else {
      e.ymin = q.y;
      e.ymax = p.y;
      e.x = q.x;
      e.xstep = sign(p.x - q.x);
    }
    e.dy = e.ymax - e.ymin;
    e.err = e.dy >> 1;
    e.dxabs = std::abs(p.x - q.x);
    if (q.y > p.y) {
      if (r.y > q.y) --e.ymax;  // the outline keeps rising through Q
    } else if (r.y < q.y) {     // keeps falling through Q
      ++e.ymin;
      step(e);
    }
    if (e.ymin < 0 || e.ymin >= kEdgeTableRows) continue;
    int& head = fill.table[static_cast<std::size_t>(e.ymin)];
    if (head == -1) fill.used_rows.push_back(e.ymin);
    e.next = head;
    head = static_cast<int>(fill.edges.size());
    fill.edges.push_back(e);
  }
  return !fill.edges.empty();
}

bool lj_update_active(int y) {
  std::erase_if(fill.active, [y](const ActiveEdge& e) { return e.ymax < y; });
  if (y >= 0 && y < kEdgeTableRows) {
    for (int i = fill.table[static_cast<std::size_t>(y)]; i != -1; i = fill.edges[static_cast<std::size_t>(i)].next) {
      const Edge& e = fill.edges[static_cast<std::size_t>(i)];
      fill.active.push_back({e.x, e.err, e.dy, e.xstep, e.dxabs, e.ymax});
    }
  }
  return !fill.active.empty();
}

void lj_fill_scanline(int y, const HalftoneTile& pattern) {
  sort_active(fill.active);
  fill.spans.clear();
  for (ActiveEdge& e : fill.active) {
    fill.spans.push_back(e.x);
    step(e);
  }
  if (fill.spans.size() % 2 != 0) fill.spans.push_back(fill.spans.back());
  if (y < 0 || y >= lj_y_end() || lj.bitmap.empty()) return;
  const int x_end = lj_x_end();
  const ScanPattern along = pattern_along(pattern, y);
  for (std::size_t k = 0; k + 1 < fill.spans.size(); k += 2) {
    // Dots off the bitmap are ignored, so the span is walked on the page only.
    const int from = std::max(fill.spans[k], 0);
    const int to = std::min(fill.spans[k + 1], x_end - 1);
    if (from <= to) fill_span(from, to, y, along);
  }
}

void ras_FillPolygon(const LjPolygon& polygon, const HalftoneTile& pattern) {
  const auto n = static_cast<std::size_t>(count_within(polygon.n, {polygon.v.size()}));
  lj_clip_to_scanlines(polygon.v.first(n), fill.clipped);
  if (lj_build_edges({static_cast<int>(fill.clipped.size()), fill.clipped})) {
    int y = *std::min_element(fill.used_rows.begin(), fill.used_rows.end());
    while (lj_update_active(y)) {
      lj_fill_scanline(y, pattern);
      ++y;
    }
  }
  fill.active.clear();
  fill.edges.clear();
  clear_table();
}

void hplj_zpolyz(std::span<const float> x, std::span<const float> y, int n) {
  const HalftoneTile& pattern = lj_halftone(lj_colour_halftone(bgrp(bg_colour)));
  n = count_within(n, {x.size(), y.size()});
  std::vector<Dot> vertices;
  try {
    vertices.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    dmerro("Not enough memory to generate polygons.");
    return;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    vertices[k] = lj_to_dots(wide_device_x(x[k]), wide_device_y(y[k]));
  }
  hplj_zseekz(0.0f, 0.0f);
  ras_FillPolygon({n, vertices}, pattern);
}

}  // namespace vx
