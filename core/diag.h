// Diagnostics, request aborts and the driver's allocation routines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"

namespace vx {

// Thrown to leave the current request; only the command loop catches it.
// The reply byte ("A" or "B") has already been written when it is thrown.
struct RequestExit {
  char reply;
};

// The shared message buffer in which callers format a diagnostic.
inline constexpr auto& dmbuf = core_state.dmbuf;

// printf into dmbuf; an over-long message is cut at the buffer's end.
[[gnu::format(printf, 1, 2)]] const char* dmfmt(const char* fmt, ...);

// printf into a string of its own, however long the values are.
[[gnu::format(printf, 1, 2)]] std::string dmtext(const char* fmt, ...);

// The five message routines: each writes "%s\n" to standard error.
void dmdiag(const char* msg);
void dmfatl(const char* msg);
void dmerro(const char* msg);
void dmprog(const char* msg);
void dmstat(const char* msg);

// "Error writing '<name>': <the system's reason>" for a file that could not
// be written completely.
void report_write_error(const std::string& name, int error);

// A file name as a message line shows it: control bytes and the backslash
// written as C escapes (\n, \t, \033, \\), so that a name can neither
// break the line nor send the terminal a sequence.  Every other byte is
// kept.
std::string shown_name(const std::string& name);

// Write raw text to standard error (no newline added), in one call.
void write_stderr(const char* text);

// Abandon the current request: SIGINT ignored, reply "A", unwind to the loop.
[[noreturn]] void zzabt();

// Allocation.  The trace flag is set by the first failure; afterwards every
// successful allocation is reported with its size and address.
inline constexpr int& g_alloc_trace = core_state.alloc_trace;

// The allocation failure path of alloc_array and reserve_room: the
// message, then the abort.
[[noreturn]] void out_of_memory();
// The message alone, for a reader that drops the rest of a body before it
// aborts: sets the trace flag and writes "Out of memory. Restart TALVEX.".
void report_out_of_memory();
void trace_calloc(long count, long size, const void* block);

// Bytes that alloc_array may still hand out before it reports memory
// exhaustion; negative (the default) means no limit but the system's.  The
// in-process fuzz target sets a budget per input in place of an address-space
// limit, which the sanitizers' allocator does not honour.
inline constexpr long& g_alloc_budget = core_state.alloc_budget;

// Runs f; a container that cannot get its memory (std::bad_alloc, or a
// size beyond what it can hold) becomes the out-of-memory abort.
template <class F>
decltype(auto) guard_memory(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::length_error&) {
    out_of_memory();
  }
}

// Takes count elements of size bytes from the allocation budget; false
// (and nothing taken) when it has not that many.
inline bool take_budget(long count, long size) {
  if (g_alloc_budget < 0 || count <= 0) return true;
  if (count > g_alloc_budget / size) return false;
  g_alloc_budget -= count * size;
  return true;
}

// The same, with the abort when the budget has not that many.
inline void charge_budget(long count, long size) {
  if (!take_budget(count, size)) out_of_memory();
}

// Room for count elements in an empty vector or string, under the
// my_calloc rules but without the failure path: false, with nothing
// written or reported, when the memory is not there.  Nothing is written
// on success either: the pages are touched only as elements are added.
template <class C>
bool try_reserve_room(C& c, long count) {
  using T = typename C::value_type;
  if (count > 0) {
    if (!take_budget(count, static_cast<long>(sizeof(T)))) return false;
    try {
      c.reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }
  if (g_alloc_trace) trace_calloc(count, static_cast<long>(sizeof(T)), c.data());
  return true;
}

// Room for count elements, memory exhaustion aborting the request with the
// message.
template <class C>
void reserve_room(C& c, long count) {
  if (!try_reserve_room(c, count)) out_of_memory();
}

// Makes the pages under [p, p + n) resident and writable in one call, so
// that filling a large fresh buffer does not take a page fault per page;
// memory that is already there is left as it is.  Without the kernel's
// support (or with too little memory) it does nothing and the pages come
// in one fault at a time as they are written.
void populate_pages(void* p, std::size_t n);

// A zero-filled owned array of count elements, allocated under the
// my_calloc rules.
template <class T>
std::vector<T> alloc_array(long count) {
  std::vector<T> v;
  if (count > 0) {
    charge_budget(count, static_cast<long>(sizeof(T)));
    guard_memory([&] { v.resize(static_cast<std::size_t>(count)); });
  }
  if (g_alloc_trace) trace_calloc(count, static_cast<long>(sizeof(T)), v.data());
  return v;
}

[[noreturn]] void fabort();

}  // namespace vx
