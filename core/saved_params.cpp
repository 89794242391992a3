#include "core/saved_params.h"

namespace vx {

std::array<float, kBgrpSize> saved_params{};

}  // namespace vx
