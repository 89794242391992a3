// Everything the base of the driver keeps for the process: the parameter
// block and its saved copy, the message buffer, the allocation controls, the
// interrupt flag and the start-up SIGINT disposition, the host pipes and the
// table of methods.  The headers of this folder name the pieces.
#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>

namespace vx {

inline constexpr int kBgrpSize = 200;
inline constexpr std::size_t kDmbufSize = 1024;
inline constexpr int kRequestFd = 15;
inline constexpr int kReplyFd = 16;

struct Backend;

struct CoreState {
  std::array<float, kBgrpSize> bgrp{};
  std::array<float, kBgrpSize> saved_params{};
  char dmbuf[kDmbufSize] = {};
  int alloc_trace = 0;
  long alloc_budget = -1;
  // Set by the SIGINT handler, and only by it apart from the resets.  A
  // lock-free atomic, so the handler may store it and the whole state stays
  // constant-initialised (a volatile member would not be).
  std::atomic<std::sig_atomic_t> interrupt_pending = 0;
  struct sigaction saved_sigint {};  // disposition found at start-up
  bool sigint_was_ignored = true;
  int request_fd = kRequestFd;
  int reply_fd = kReplyFd;
  const Backend* backends = nullptr;  // the installed table of methods
  std::size_t backend_count = 0;
};
static_assert(std::atomic<std::sig_atomic_t>::is_always_lock_free);
extern CoreState core_state;

}  // namespace vx
