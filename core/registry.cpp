/*
 * Keeps the method table as a pointer and a length in core_state, and searches it in order, so the
 * first match wins.
 */
#include "core/registry.h"

#include <cstring>

#include "core/state.h"

namespace vx {

void install_backends(std::span<const Backend> table) {
  core_state.backends = table.data();
  core_state.backend_count = table.size();
}

std::span<const Backend> installed_backends() {
  return {core_state.backends, core_state.backend_count};
}

const Backend* find_backend(const char* name, std::size_t prefix) {
  if (name == nullptr) return nullptr;
  for (const Backend& b : installed_backends()) {
    // With prefix 2, "abx" matches an entry "abc"; with 0 it does not.
    const bool match = prefix == 0 ? std::strcmp(name, b.name) == 0
                                   : std::strncmp(name, b.name, prefix) == 0;
    if (match) return &b;
  }
  return nullptr;
}

}  // namespace vx
