// Working on the live parameter block during a replay: the block is kept in
// saved_params and put back however the work ends.
#pragma once

#include <algorithm>

#include "core/bgrp.h"
#include "dpylist/display_entry.h"
#include "dpylist/display_list.h"

namespace vx {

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

// bgrp(1..n) = values(1..n); never beyond the block or the recorded values.
inline void load_snapshot(const ParSetEntry& snapshot) {
  const long n = std::min({static_cast<long>(snapshot.n), static_cast<long>(kBgrpSize),
                           static_cast<long>(snapshot.values.size())});
  if (n > 0) std::copy_n(snapshot.values.begin(), n, g_bgrp.begin());
}

// After every replayed parameter entry the library's messages stay quiet.
inline void silence_messages() { bgrp(bg_message_control) = -1.0f; }

}  // namespace vx
