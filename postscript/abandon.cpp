// A PostScript printgraph abandoned part way (memory ran out during the
// replay): the document is closed as it stands, the user is told which file
// is incomplete, and the context begins a new document next time.
#include "core/diag.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"

namespace vx {

void ps_abandon() {
  get_pscplot_context();
  PsStream& out = *ps.out;
  if (!out.is_open()) return;
  out.close();
  dmerro(dmfmt("Printgraph abandoned: \"%s\" is incomplete.", ps.file_name));
  ps.started = 0;
  ps.page_count = 0;
  ps.page_pending = 0;
  put_pscplot_context();
}

}  // namespace vx
