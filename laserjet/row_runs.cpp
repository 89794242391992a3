// Row runs for the raster output.
#include "laserjet/row_runs.h"

#include <cstring>

namespace vx {

bool next_row_run(std::span<const std::uint8_t> row, std::size_t& pos, RowRun& run) {
  const std::size_t n = row.size();
  // Blank stretches are skipped eight bytes at a time.
  for (std::uint64_t word = 0; pos + 8 <= n; pos += 8) {
    std::memcpy(&word, row.data() + pos, 8);
    if (word != 0) break;
  }
  while (pos < n && row[pos] == 0) ++pos;
  if (pos >= n) return false;
  run.start = pos;
  std::size_t end = pos + 1;  // one past the last non-zero byte taken
  std::size_t zeros = 0;
  std::size_t i = pos + 1;
  for (; i < n && zeros < kRunBlankLimit; ++i) {
    if (row[i] == 0) {
      ++zeros;
    } else {
      zeros = 0;
      end = i + 1;
    }
  }
  run.length = end - run.start;
  pos = i;
  return true;
}

}  // namespace vx
