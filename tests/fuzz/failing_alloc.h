// Allocation failure on demand.  The program that links failing_alloc.cpp
// gets a global operator new and delete of its own: while a failure is armed
// on a thread, that thread's allocations are counted from 0 and the chosen
// one (with `sustained`, every one from it on) fails as exhausted memory
// does: operator new throws std::bad_alloc, the nothrow forms return null.
// The standard library's own allocations (strings, vectors, streams) go
// through the same operators, so they fail too.  Unarmed, the operators
// simply take memory from malloc.
#pragma once

namespace vxfuzz {

// Starts counting this thread's allocations; number `at` fails (none when
// it is negative and not sustained).
void arm_alloc_failure(long at, bool sustained);
// Stops counting and failing; returns how many allocations were counted.
long disarm_alloc_failure();

}  // namespace vxfuzz
