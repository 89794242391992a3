#include "core/saved_params.h"

namespace vx {


}  // namespace vx
