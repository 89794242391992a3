// What the driver does with its descriptors before it serves any request.
#pragma once

namespace vx {

// Standard input, output and error that are closed are opened on /dev/null,
// so that no file the driver opens later lands on them; every other
// descriptor it was started with (the host's pipes on 15 and 16 among them)
// is marked close-on-exec, so that a print command holds none of them.
// Nothing is opened or closed for the driver itself.
void settle_descriptors();

}  // namespace vx
