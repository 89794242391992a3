// vxregis: the graphics device driver.  The host starts it with its request
// pipe on descriptor 15 and its reply pipe on descriptor 16.
#include "core/command_loop.h"
#include "core/interrupt.h"
#include "core/startup.h"

int main() {
  vx::settle_descriptors();
  vx::init_signals();
  vx::command_loop();
  return 0;
}
