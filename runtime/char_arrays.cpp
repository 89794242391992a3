// Small helpers on 1-based arrays and character strings.
#include <algorithm>
#include <cstring>

#include "core/diag.h"
#include "runtime/encode.h"

namespace vx {

// Fills integer arrays and moves characters by 1-based position; the character helpers check no
// bounds, so callers must pass valid positions.
void lfill(int value, std::span<int> array, int n) {
  if (n < 0) {
    constexpr char msg[] = "Error: lfill: no. of items < 0";
    ptline(2, msg, static_cast<int>(sizeof msg - 1));
    zzabt();
  }
  // A count beyond the span is cut to its size.
  const auto count = std::min(static_cast<std::size_t>(n), array.size());
  std::fill_n(array.begin(), count, value);
}

void concat(char* dst, int dpos, const char* src, int spos, int n) {
  if (n <= 0) return;
  // With dpos 3, spos 1, n 2, src[0..1] lands in dst[2..3]; memmove permits overlap, and no
  // terminator is added.
  std::memmove(dst + (dpos - 1), src + (spos - 1), static_cast<std::size_t>(n));
}

char jgetch(const char* s, int pos) { return s[pos - 1]; }

void jputch(char* s, int pos, char c) { s[pos - 1] = c; }

}  // namespace vx
