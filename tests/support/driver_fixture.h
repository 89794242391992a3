// Starting the real driver for process tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "host/client/client.h"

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

// The names in dir.
std::set<std::string> entries(const std::string& dir);

// Occurrences of needle in text.
std::size_t count_of(const std::string& text, const std::string& needle);

// Everything the driver has said on its terminal: a last message is asked
// for (a printgraph method that cannot be used), so that all before it has
// been collected.
std::string messages_of(vxhost::Driver& d);

// Initialise as a host does before it may ask for PostScript: device
// parameters without the new-frame pause (a device code that also draws in
// background mode), then the PostScript settings.  False with a message.
bool init_for_printgraph(vxhost::Driver& d, std::string& error);

// A brush request of a k by k table of 0.5, every label empty: 4k^2 bytes of
// body and of the driver's buffers.  Its recording takes memory of its own
// (the copy and the plot state), 8k^2 bytes.  Returns the reply byte, having
// read the rest of a "b" reply.
char brush_square(vxhost::Driver& d, std::int32_t k);

}  // namespace vxtest
