// Truncation toward zero of a computed real into an int.  Values beyond the
// int range stop at its ends and NaN gives INT_MIN, so no host value makes
// the conversion undefined and a wild coordinate lands outside any bounds.
#pragma once

#include <climits>
#include <concepts>

namespace vx {

template <std::floating_point F>
inline int trunc_to_int(F v) {
#if defined(__x86_64__)
  // The processor's truncating conversion gives INT_MIN for every value
  // beyond the range and for NaN, so only the positive overflow needs a
  // correction, and the usual case takes no branch.  It is written as the
  // instruction itself: the compiler treats its own conversion of such
  // values as undefined and may fold it to anything.
  if constexpr (std::same_as<F, float> || std::same_as<F, double>) {
    int r;
    if constexpr (std::same_as<F, float>)
      asm("cvttss2si %1, %0" : "=r"(r) : "x"(v));
    else
      asm("cvttsd2si %1, %0" : "=r"(r) : "x"(v));
    return r == INT_MIN && v > 0 ? INT_MAX : r;
  }
#endif
  constexpr F kEnd = static_cast<F>(2147483648.0);
  if (v > -kEnd && v < kEnd) return static_cast<int>(v);
  // NaN fails every comparison: it gives INT_MIN.
  return v > 0 ? INT_MAX : INT_MIN;
}

// The same with NaN as 0: for coordinates and indices that must land on
// the page or table rather than beyond it.
inline int trunc_or_zero(double v) { return v != v ? 0 : trunc_to_int(v); }

}  // namespace vx
