// A request's count against the arrays that came with it: a count beyond
// the arrays stops at their end, and no count is negative.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace vx {

// 0 for n <= 0, else n cut to the shortest of sizes.
inline int count_within(int n, std::initializer_list<std::size_t> sizes) {
  if (n <= 0) return 0;
  std::size_t count = static_cast<std::size_t>(n);
  for (const std::size_t size : sizes) count = size < count ? size : count;
  return static_cast<int>(count);
}

}  // namespace vx
