#include "core/bgrp.h"

namespace vx {

// Set before any code runs: nothing here waits for dynamic initialisation.
constinit CoreState core_state;

void amdiff(std::span<const float> pairs, int n) {
  const int limit = n < static_cast<int>(pairs.size()) ? n : static_cast<int>(pairs.size());
  for (int i = 0; i + 1 < limit; i += 2) {
    const float raw = pairs[static_cast<std::size_t>(i)];
    if (!(raw >= 1.0f && raw < static_cast<float>(kBgrpSize + 1))) continue;
    bgrp(static_cast<int>(raw)) = pairs[static_cast<std::size_t>(i + 1)];
  }
}

}  // namespace vx
