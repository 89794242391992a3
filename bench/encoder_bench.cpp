// The deferred file's number text: the encoder's free format against the C
// library's "%g" on the same values, both appending to a 256-column line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "runtime/encode.h"

namespace {

// Plot data of the usual kinds: coordinates in [0, 1], values in the
// hundreds and thousands, small measurements, integers.
std::vector<float> sample_values() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> v;
  for (int i = 0; i < 4096; ++i) {
    switch (i % 4) {
      case 0: v.push_back(unit(rng)); break;
      case 1: v.push_back(1000.0f * unit(rng) - 200.0f); break;
      case 2: v.push_back(1e-3f * unit(rng)); break;
      default: v.push_back(static_cast<float>(static_cast<int>(500.0f * unit(rng)))); break;
    }
  }
  return v;
}

void BM_EncoderFreeFormat(benchmark::State& state) {
  const std::vector<float> v = sample_values();
  std::size_t i = 0;
  vx::encoder_reset();
  for (auto _ : state) {
    vx::enc_real(v[i]);
    if (vx::encbfl > 200) vx::encoder_reset();
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(vx::encbfc);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncoderFreeFormat);

void BM_SnprintfG(benchmark::State& state) {
  const std::vector<float> v = sample_values();
  char line[vx::kLineColumns + 32];
  std::size_t i = 0;
  int used = 0;
  for (auto _ : state) {
    used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), " %g",
                          static_cast<double>(v[i]));
    if (used > 200) used = 0;
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(line);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfG);

}  // namespace

BENCHMARK_MAIN();
