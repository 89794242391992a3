#include "core/command_loop.h"

namespace vx {

void command_loop() {}

}  // namespace vx
