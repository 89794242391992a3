// Working on the live parameter block during a replay: the block is kept in
// saved_params and put back however the work ends.
#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "core/bgrp.h"

namespace vx {

// Scratch copy of the live block kept by the new-page handling and replays.
inline constexpr std::array<float, kBgrpSize>& saved_params = core_state.saved_params;

// Saves bgrp(1..200) into saved_params; the destructor copies them back.
class LiveParamsSaved {
 public:
  LiveParamsSaved() { saved_params = g_bgrp; }
  ~LiveParamsSaved() { restore(); }
  // Back to the live values now (the replay goes on from them).
  void restore() const { g_bgrp = saved_params; }
  LiveParamsSaved(const LiveParamsSaved&) = delete;
  LiveParamsSaved& operator=(const LiveParamsSaved&) = delete;
};

// bgrp(1..n) = values(1..n); never beyond the block or the values given.
inline void load_block(std::span<const float> values, int n) {
  const long count = std::min({static_cast<long>(n), static_cast<long>(kBgrpSize),
                               static_cast<long>(values.size())});
  if (count > 0) std::copy_n(values.begin(), count, g_bgrp.begin());
}

// After every replayed parameter entry the library's messages stay quiet.
inline void silence_messages() { bgrp(bg_message_control) = -1.0f; }

}  // namespace vx
