// The driver program: its few arguments for a person, then the command loop
// over the methods it is given.
#pragma once

#include <span>

#include "core/registry.h"

namespace vx {

// The body of main.  Methods must outlive the call (a constexpr table).
int driver_main(int argc, char** argv, std::span<const Backend> methods, const char* version);

}  // namespace vx
