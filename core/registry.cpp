#include "core/registry.h"

#include <cstring>

namespace vx {

namespace {

struct Registry {
  std::span<const Backend> table;
};
Registry registry;

}  // namespace

void install_backends(std::span<const Backend> table) { registry.table = table; }

const Backend* find_backend(const char* name, std::size_t prefix) {
  if (name == nullptr) return nullptr;
  for (const Backend& b : registry.table) {
    const bool match = prefix == 0 ? std::strcmp(name, b.name) == 0
                                   : std::strncmp(name, b.name, prefix) == 0;
    if (match) return &b;
  }
  return nullptr;
}

}  // namespace vx
