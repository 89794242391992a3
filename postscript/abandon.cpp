// A PostScript printgraph abandoned part way (memory ran out during the
// replay): the document is closed as it stands, the user is told which file
// is incomplete, and the context begins a new document next time.  Nothing
// here takes memory: it runs when there is none.
#include "core/diag.h"
#include "postscript/backend.h"
#include "postscript/postscript.h"

namespace vx {

void ps_abandon() {
  PsContext& doc = ps_context();
  OutputFile& out = doc.stream;
  if (!out.is_open()) return;
  const char* message = dmfmt("Printgraph abandoned: \"%s\" is incomplete.", out.name().c_str());
  out.close();
  dmerro(message);
  doc.started = 0;
  doc.page_count = 0;
  doc.page_pending = 0;
}

}  // namespace vx
