// Parameter changes, and the displays PostScript cannot draw.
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

void ps_zbrshz() { dmstat("Cannot draw brushing display in PostScript."); }

void ps_zspinz() { write_stderr("cannot draw spinning display in PostScript yet\n"); }

}  // namespace vx
