#include "core/device.h"

#include "core/bgrp.h"
#include "core/saved_params.h"

namespace vx {

void Device::change_parameters(std::span<const float> pairs, int n) { amdiff(pairs, n); }

bool Device::begin_page(std::span<const float> block, int n) {
  load_block(block, n);
  return true;
}

}  // namespace vx
