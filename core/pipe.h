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

// One read call (tried again when a signal broke it off, and after a wait
// when the descriptor is non-blocking and has nothing yet); returns its result.
long my_read(int fd, void* buf, long n);
// Exactly n bytes in pieces of at most 4096; returns n or the first result < 1.
long pread(int fd, void* buf, long n);
// The same reads; returns how many of the n bytes arrived before end of
// input or an error (n when all of them did).
long pread_count(int fd, void* buf, long n);
long pwrite(int fd, const void* buf, long n);

// After a write to fd that failed with error: true when the write is to be
// tried again.  A signal that broke it off is tried again at once; a
// descriptor opened non-blocking that is full (EAGAIN) is first waited
// for, however long it takes, until it can take more, so nothing written
// to it is lost.  A pending interrupt does not end this wait (as it does
// not end a blocking write).
bool write_again(int fd, int error);
// The same after a read: a descriptor opened non-blocking with nothing to
// read is waited for until input (or its end) arrives.
bool read_again(int fd, int error);

}  // namespace vx
