#include "core/bgrp.h"

namespace vx {

std::array<float, kBgrpSize> g_bgrp{};

void amdiff(std::span<const float> pairs, int n) {
  apply_pairs(pairs, n, [](int) {});
}

}  // namespace vx
