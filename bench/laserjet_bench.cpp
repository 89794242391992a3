// LaserJet rasterisation and output: a 300 dpi letter page of many segments
// or filled polygons, drawn into the bitmap and written as PCL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/bgrp.h"
#include "laserjet/device.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"
#include "printer/params.h"

namespace {

// Device units are dots of the usable portrait page (2397 by 3177 at 300 dpi).
constexpr float kWidth = 2397, kHeight = 3177;

// Elements not set here stay zero, which puts the clip minima and the offsets at zero. With both
// scales at one, user coordinates then equal dots.
std::array<float, vx::kBgrpSize> page_block() {
  std::array<float, vx::kBgrpSize> b{};
  // The bg_ constants count from one and the array from zero: bg_line_type is 8, so its value
  // lands at b[7].
  auto set = [&b](int i, float v) { b[static_cast<std::size_t>(i - 1)] = v; };
  set(vx::bg_line_type, 1);
  set(vx::bg_colour, 1);
  set(vx::bg_cex, 1);
  set(vx::bg_cex_base, 1);
  set(vx::bg_char_height_dev, 15);
  set(vx::bg_dev_xmax, kWidth);
  set(vx::bg_dev_ymax, kHeight);
  set(vx::bg_raster_x, 0.01f);
  set(vx::bg_raster_y, 0.01f);
  set(vx::bg_clip_xmax, kWidth);
  set(vx::bg_clip_ymax, kHeight);
  set(vx::bg_x_scale, 1);
  set(vx::bg_y_scale, 1);
  return b;
}

// One page: set up, draw, write the file, remove it.
template <class Draw>
void run_page(benchmark::State& state, Draw draw) {
  // The process id in the name keeps two runs at the same time from writing to and deleting each
  // other's file.
  const std::string file = "/tmp/vxlj_bench." + std::to_string(::getpid()) + ".lj";
  *vx::g_printer = vx::CurrentPrinterParameters{};
  vx::g_printer->rasters = 300;
  vx::g_printer->landscape = 0;
  vx::g_printer->onefile = 0;
  vx::g_printer->print = 0;  // only the file, reported on standard error
  vx::g_printer->maximize = 1;
  vx::g_printer->file = file;
  const auto block = page_block();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The removal, the page set-up and the size check below all sit inside the timed loop, so the
    // reported time covers them as well as the drawing.
    std::remove(file.c_str());
    if (vx::hplj_init(block) != 1) {
      state.SkipWithError("cannot start the page");
      return;
    }
    draw();
    // Flush and wrap come before the file is opened for its size, so the size is taken once the
    // page has been ended.
    vx::hplj_zflshz();
    vx::hplj_zwrapz();
    FILE* f = std::fopen(file.c_str(), "rb");
    // If the file cannot be opened, bytes keeps the size from the previous iteration, or zero on
    // the first.
    if (f != nullptr) {
      std::fseek(f, 0, SEEK_END);
      bytes = static_cast<std::size_t>(std::ftell(f));
      std::fclose(f);
    }
  }
  // This is the size of one page, from the last iteration that could read it, not a sum over
  // iterations.
  state.counters["file_bytes"] = static_cast<double>(bytes);
  std::remove(file.c_str());
}

void BM_Segments(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  // A fixed seed gives the same segments on each run, so timings can be compared. They are
  // generated before run_page starts its timed loop.
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight), d(-20, 20);
  std::vector<float> x0(n), y0(n), x1(n), y1(n);
  for (std::size_t i = 0; i < n; ++i) {
    x0[i] = px(rng);
    y0[i] = py(rng);
    // The start lies on the page but the end may not: a start at 2390 with an offset of 15 ends at
    // 2405, past the width of 2397, so clipping is exercised too.
    x1[i] = x0[i] + d(rng);
    y1[i] = y0[i] + d(rng);
  }
  run_page(state, [&] { vx::laserjet_device().segments({x0, y0, x1, y1, static_cast<int>(n)}); });
  state.SetItemsProcessed(static_cast<long>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Segments)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Polygons(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> px(0, kWidth), py(0, kHeight), d(-30, 30);
  std::uniform_int_distribution<int> sides(3, 8), colour(0, 12);
  struct Polygon {
    std::vector<float> x, y;
    float colour;
  };
  std::vector<Polygon> polygons(n);
  for (Polygon& p : polygons) {
    const float cx = px(rng), cy = py(rng);
    const int k = sides(rng);
    for (int i = 0; i < k; ++i) {
      // Vertices are scattered around the centre in no angular order, so an outline may cross
      // itself.
      p.x.push_back(cx + d(rng));
      p.y.push_back(cy + d(rng));
    }
    p.colour = static_cast<float>(colour(rng));
  }
  run_page(state, [&] {
    for (const Polygon& p : polygons) {
      // hplj_zpolyz takes no colour argument, so the colour goes into the shared block before each
      // call.
      vx::bgrp(vx::bg_colour) = p.colour;
      vx::hplj_zpolyz(p.x, p.y, static_cast<int>(p.x.size()));
    }
  });
  state.SetItemsProcessed(static_cast<long>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Polygons)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One polygon of 40,000 vertices: 10,000 teeth on a spine, every scanline
// crossing all of them, drawn left to right (argument 0) or back (1).
void BM_Comb(benchmark::State& state) {
  const bool reversed = state.range(0) != 0;
  const int teeth = 10000;
  std::vector<float> x, y;
  auto put = [&](double u, double v) {
    // Maps 0..1 to the middle 90 percent of the page: u of 0 gives x 119.85 and u of 1 gives
    // 2277.15.
    x.push_back(static_cast<float>(kWidth * (0.05 + 0.9 * u)));
    y.push_back(static_cast<float>(kHeight * (0.05 + 0.9 * v)));
  };
  for (int k = 0; k < teeth; ++k) {
    // A tooth fills the left half of its pitch. The pitch is 2397 * 0.9 / 10000, about 0.22 dots,
    // so many teeth share one dot column.
    const double left = static_cast<double>(k) / teeth, right = left + 0.5 / teeth;
    // Only the outermost two corners reach down to 0. The edge that closes the polygon joins them,
    // and the band from 0 to 0.1 becomes the spine.
    put(left, k == 0 ? 0.0 : 0.1);
    put(left, 1.0);
    put(right, 1.0);
    put(right, k == teeth - 1 ? 0.0 : 0.1);
  }
  // Both arrays are reversed together so each x keeps its y; the outline is the same, walked the
  // other way.
  if (reversed) {
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
  }
  run_page(state, [&] { vx::hplj_zpolyz(x, y, static_cast<int>(x.size())); });
}
BENCHMARK(BM_Comb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
