// The printgraph methods by name.  The program installs its table once at
// start-up; every routine that knows a method by name looks it up here.
#pragma once

#include <cstddef>
#include <span>

#include "core/device.h"

namespace vx {

struct Backend {
  const char* name;
  Device& (*device)();  // null: a method known by name that cannot be printed
};

// The table stays the caller's; it must outlive every look-up.
void install_backends(std::span<const Backend> table);

// Every installed method, in the table's order.
std::span<const Backend> installed_backends();

// The first method whose name matches name in its first prefix characters
// (the whole name when prefix is 0); null when none does.
const Backend* find_backend(const char* name, std::size_t prefix = 0);

}  // namespace vx
