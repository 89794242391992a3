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

// Initialise as a host does before it may ask for PostScript: device
// parameters without the new-frame pause (a device code that also draws in
// background mode), then the PostScript settings.  False with a message.
bool init_for_printgraph(vxhost::Driver& d, std::string& error);

}  // namespace vxtest
