// Owned copies for display-list records: arrays sized exactly by their
// counts and int cells, all allocated under the request's memory rules
// (exhaustion aborts the request with the out-of-memory message).
#pragma once

#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "core/diag.h"
#include "records/entries.h"

namespace vx {

// count elements (none when count < 1), the first ones copied from src; a
// source shorter than count leaves the rest zero rather than reading past it.
template <class T>
std::vector<T> copy_array(std::span<const T> src, long count) {
  std::vector<T> out = alloc_array<T>(count);
  const long have = std::min(static_cast<long>(out.size()), static_cast<long>(src.size()));
  std::copy_n(src.begin(), have, out.begin());
  return out;
}

template <class T>
std::vector<T> copy_array(const std::vector<T>& src) {
  return copy_array(std::span<const T>(src), static_cast<long>(src.size()));
}

// Elements of an nr by nc table; none for a negative dimension.
inline long table_size(int nr, int nc) {
  return nr > 0 && nc > 0 ? static_cast<long>(nr) * nc : 0;
}

inline Cell new_cell(int value = 0) {
  Cell cell = guard_memory([&] { return make_cell(value); });
  if (g_alloc_trace) trace_calloc(1, static_cast<long>(sizeof(int)), cell.get());
  return cell;
}

inline Cell copy_cell(const Cell& src) { return new_cell(src ? *src : 0); }

}  // namespace vx
