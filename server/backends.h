// The printgraph methods this program knows.
#pragma once

namespace vx {

// Installs the table of methods in the registry (core/registry.h).
void install_driver_backends();

}  // namespace vx
