// The displays PostScript cannot draw.
#include "core/diag.h"
#include "postscript/postscript.h"

namespace vx {

void ps_zbrshz() { dmstat("Cannot draw brushing display in PostScript."); }

void ps_zspinz() { write_stderr("cannot draw spinning display in PostScript yet\n"); }

}  // namespace vx
