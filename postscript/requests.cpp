// Parameter changes.
#include "core/diag.h"
#include "core/saved_params.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"

namespace vx {

// Changed elements reach the document at the next drawing request.
void ps_amdiff(std::span<const float> pairs, int n) {
  amdiff(pairs, n);
  silence_messages();
}

}  // namespace vx
