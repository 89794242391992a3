/*
 * Replaces the global allocation operators with versions that can refuse a chosen request. Each
 * form of operator new passes through refuse() before it reaches malloc or posix_memalign, so
 * plain, array, aligned and nothrow requests share one numbering. Arming and disarming touch only
 * the calling thread's gate, so both belong on the thread whose allocations are to fail.
 */
#include "tests/fuzz/failing_alloc.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

struct Gate {
  bool armed = false;
  bool sustained = false;
  long at = 0;
  long count = 0;
};

// Per thread, so that threads of a fuzzing engine are never refused.
thread_local Gate gate;

bool refuse() {
  Gate& g = gate;
  if (!g.armed) return false;
  // Refused requests are counted too. With at = 2, requests 0 and 1 pass and 2 fails; 3 passes
  // again unless sustained is set.
  const long n = g.count++;
  return n == g.at || (g.sustained && n > g.at);
}

void* take(std::size_t size) noexcept {
  if (refuse()) return nullptr;
  // malloc(0) may return null, which callers would take for exhausted memory.
  return std::malloc(size != 0 ? size : 1);
}

void* take_aligned(std::size_t size, std::align_val_t align) noexcept {
  if (refuse()) return nullptr;
  std::size_t a = static_cast<std::size_t>(align);
  // posix_memalign rejects alignments below the size of a pointer; where that is 8, a request for
  // 4 is raised to 8.
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  return ::posix_memalign(&p, a, size != 0 ? size : 1) == 0 ? p : nullptr;
}

void* take_or_throw(std::size_t size) {
  if (void* p = take(size)) return p;
  throw std::bad_alloc();
}

void* take_aligned_or_throw(std::size_t size, std::align_val_t align) {
  if (void* p = take_aligned(size, align)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace vxfuzz {

void arm_alloc_failure(long at, bool sustained) { gate = Gate{true, sustained, at, 0}; }

long disarm_alloc_failure() {
  // The count stays in the gate until the next arming resets it to 0.
  gate.armed = false;
  return gate.count;
}

}  // namespace vxfuzz

void* operator new(std::size_t size) { return take_or_throw(size); }
void* operator new[](std::size_t size) { return take_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new(std::size_t size, std::align_val_t a) { return take_aligned_or_throw(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return take_aligned_or_throw(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_aligned(size, a);
}

// free() accepts memory from both malloc and posix_memalign, so every form of delete can ignore
// its size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
