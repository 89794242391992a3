// Splitting one bitmap row into the runs sent as raster transfers: blank
// bytes cost nothing, and a run ends after a stretch of blank bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx {

// A run is cut once this many consecutive zero bytes have been taken.
inline constexpr std::size_t kRunBlankLimit = 31;

struct RowRun {
  std::size_t start = 0;   // index of the first (non-zero) byte
  std::size_t length = 0;  // bytes sent: trailing zero bytes excluded
};

// Find the next run at or after pos.  On success pos moves past every byte
// the run took (its trailing zeros included) and true is returned.
bool next_row_run(std::span<const std::uint8_t> row, std::size_t& pos, RowRun& run);

}  // namespace vx
