// The printgraph methods by name.  The program installs its table once at
// start-up; every routine that knows a method by name looks it up here.
#pragma once

#include <cstddef>
#include <span>

#include "core/device.h"

namespace vx {

// Where a method's printer parameters come from while nothing has set them:
// the host's PostScript settings first when host_settings is set, then the
// environment and the built-in values.
struct MethodDefaults {
  bool host_settings = false;
};

struct Backend {
  const char* name;
  Device& (*device)();  // null: a method known by name that cannot be printed
  MethodDefaults defaults{};
};

// The table stays the caller's; it must outlive every look-up.
void install_backends(std::span<const Backend> table);

// The first method whose name matches name in its first prefix characters
// (the whole name when prefix is 0); null when none does.
const Backend* find_backend(const char* name, std::size_t prefix = 0);

}  // namespace vx
