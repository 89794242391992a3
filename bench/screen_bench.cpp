// The terminal screen reading a stream that arrives in 4 KB pieces: 4 MB of
// one unfinished ReGIS coordinate or string against 4 MB of ordinary ReGIS
// (short vectors), in-process.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "host/screen/preview_regis.h"

namespace {

// 4 << 20 is 4,194,304 bytes, which feed_in_pieces hands over as 1024 full pieces.
constexpr std::size_t kStreamBytes = std::size_t{4} << 20;
constexpr std::size_t kPiece = 4096;

std::string repeated(std::string opening, std::string_view filler) {
  while (opening.size() < kStreamBytes) opening += filler;
  // The loop can overshoot by part of a filler; cutting back gives all three streams the same
  // length.
  opening.resize(kStreamBytes);
  return opening;
}

void feed_in_pieces(benchmark::State& state, const std::string& stream) {
  for (auto _ : state) {
    // A new screen for each iteration, so text buffered by one pass does not slow the next.
    vxhost::TerminalScreen screen;
    for (std::size_t at = 0; at < stream.size(); at += kPiece) screen.feed(std::string_view(stream).substr(at, kPiece));
    screen.finish();
    benchmark::DoNotOptimize(screen.buffered_bytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_UnfinishedCoordinate(benchmark::State& state) {
  // Static, so the stream is built once even though the library may call this function several
  // times.
  static const std::string stream = repeated("\x1bPpP[", "1234567,");
  feed_in_pieces(state, stream);
}

void BM_UnfinishedString(benchmark::State& state) {
  // In ReGIS a doubled quote inside a string stands for one quote character, so the filler does
  // not close the string.
  static const std::string stream = repeated("\x1bPpP'", "ab''");
  feed_in_pieces(state, stream);
}

void BM_OrdinaryRegis(benchmark::State& state) {
  // The two relative vectors cancel out, so the position stays near the start however long the
  // stream.
  static const std::string stream = repeated("\x1bPpP[400,240]", "V[+1,+1]V[-1,-1]");
  feed_in_pieces(state, stream);
}

}  // namespace

BENCHMARK(BM_UnfinishedCoordinate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnfinishedString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdinaryRegis)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
