// The two output contexts, the back-end's working state and the pen.
#include "postscript/backend.h"
#include "printer/params.h"

namespace vx {

PostScriptState postscript_state;

PsContext& ps_context() { return g_printer->do_printgraph != 0 ? pgraph : master; }

void ps_reset_pen() {
  ps.pen.count = 0;
  ps.pen.moved = 0;
  ps.pen.lost = 1;
}

}  // namespace vx
