// The command loop: reads requests from the host pipe and serves them.
#pragma once

namespace vx {

// Serve requests until end of input on the request descriptor.
void command_loop();

}  // namespace vx
