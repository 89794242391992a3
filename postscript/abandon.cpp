// A PostScript printgraph abandoned part way (memory ran out during the
// replay): the document is closed as it stands, the user is told which file
// is incomplete, and the context begins a new document next time.  Nothing
// here takes memory: it runs when there is none.
#include "core/diag.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"

namespace vx {

void ps_abandon() {
  get_pscplot_context();
  OutputFile& out = *ps.out;
  if (!out.is_open()) return;
  const char* message = dmfmt("Printgraph abandoned: \"%s\" is incomplete.", out.name().c_str());
  out.close();
  dmerro(message);
  ps.started = 0;
  ps.page_count = 0;
  ps.page_pending = 0;
  put_pscplot_context();
}

}  // namespace vx
