// The command loop: reads requests from the host pipe and serves them.
#pragma once

namespace vx {

// Serve requests until end of input on the request descriptor, printing
// with the methods installed in the registry.
void command_loop();

// Forget the loop's own state (initialised, foreground, the flags), as at
// start-up, with the driver's own methods installed.  Used by the
// in-process fuzz target between inputs.
void reset_command_loop();

}  // namespace vx
