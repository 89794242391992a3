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
  const std::uint8_t* p = row.data();
  std::size_t end = pos + 1;  // one past the last non-zero byte taken
  std::size_t i = pos + 1;
  while (i < n) {
    // Non-zero bytes up to the next blank one belong to the run.
    const void* blank = std::memchr(p + i, 0, n - i);
    if (blank == nullptr) {
      end = i = n;
      break;
    }
    const auto b = static_cast<std::size_t>(static_cast<const std::uint8_t*>(blank) - p);
    if (b > i) end = b;
    // The blank stretch from there: the run ends once it has taken the limit.
    i = b;
    while (i < n && i - b < kRunBlankLimit && p[i] == 0) ++i;
    if (i - b == kRunBlankLimit) break;
  }
  run.length = end - run.start;
  pos = i;
  return true;
}

}  // namespace vx
