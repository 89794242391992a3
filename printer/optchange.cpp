// ps_optchange: the host's notice that it changed PostScript options.  The
// PostScript writer reads ps_par afresh at every printgraph, so there is
// nothing to do.
#include "printer/printer.h"

namespace vx {

int ps_optchange(int v) { return v; }

}  // namespace vx
