// The host pipes: requests on descriptor 15, replies on descriptor 16; and
// the one loop that writes bytes whole to any descriptor.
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
// Writes n bytes in pieces of at most 4096; returns n, or -1 when a write
// failed (errno says why) or took nothing.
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

// How the write-all loop goes on after a call that did not take everything.
struct WriteRules {
  // After a call that failed with error: true to try again (it may wait
  // for the descriptor first); false ends the loop with that error.
  bool (*again)(int fd, int error) = write_again;
  // Run before every call after the first (the terminal lets an interrupt
  // end the request there); none when null.
  void (*before_next)() = nullptr;
  // The most bytes one call is given; 0 for all that are left.
  std::size_t piece = 0;
};

// The write-all loop: writes the n bytes at data to fd, call after call,
// until every one is taken.  Returns 0 when all were written, else the
// error that ended the loop (ENOSPC for a call that took nothing); done
// counts the bytes written.
int write_all(int fd, const void* data, std::size_t n, std::size_t& done, const WriteRules& rules = {});
// The same after a first call already made, whose result was written (its
// error, when it failed, still in errno).
int write_rest(int fd, const void* data, std::size_t n, long written, std::size_t& done,
               const WriteRules& rules = {});

// n bytes of text and a newline, in one call when the descriptor takes
// them (a message or a record costs one system call); a part a call did
// not take follows in order.  Write errors are not reported.  Takes no
// memory.
void write_line(int fd, const char* text, std::size_t n);

}  // namespace vx
