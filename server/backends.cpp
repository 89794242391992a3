#include "server/backends.h"

namespace vx {

void install_driver_backends() { install_backends(kBackends); }

}  // namespace vx
