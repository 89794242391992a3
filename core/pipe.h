// The host pipes: requests on descriptor 15, replies on descriptor 16.
#pragma once

#include <cstddef>
#include <span>

#include "core/state.h"

namespace vx {

inline constexpr int kPipeChunk = 4096;

// The descriptors in use; tests and the fuzz target may point them elsewhere.
inline constexpr int& g_request_fd = core_state.request_fd;
inline constexpr int& g_reply_fd = core_state.reply_fd;

// One read call; returns its result.
long my_read(int fd, void* buf, long n);
// Exactly n bytes in pieces of at most 4096; returns n or the first result < 1.
long pread(int fd, void* buf, long n);
// The same reads; returns how many of the n bytes arrived before end of
// input or an error (n when all of them did).
long pread_count(int fd, void* buf, long n);
long pwrite(int fd, const void* buf, long n);

}  // namespace vx
