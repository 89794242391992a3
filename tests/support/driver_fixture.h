// Starting the real driver for process tests.
#pragma once

#include <string>

#include "host/client.h"

namespace vxtest {

// Options for a driver started from the test build, terminal as a pipe, with
// the printgraph environment cleared so the machine's settings don't leak in.
vxhost::DriverOptions driver_options();

// True when the driver was built with the address sanitizer (address-space
// limits then cannot be used).
bool built_with_sanitizer();

// A fresh empty directory under the system's temporary directory.
std::string scratch_dir();

std::string read_file(const std::string& path);

}  // namespace vxtest
