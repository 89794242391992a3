// A PostScript printgraph abandoned part way (the request left by an
// exception during the replay, memory running out among them): the
// document is closed as it stands, the user is told which file is
// incomplete, and the context begins a new document next time.  An
// appended document, written beside the old one, is removed instead: the
// old document keeps its name.  Nothing here takes memory: it runs when
// there is none.
#include "postscript/backend.h"
#include "postscript/document.h"
#include "postscript/postscript.h"
#include "printer/output_job.h"

namespace vx {

void ps_abandon() {
  PsContext& doc = ps_context();
  OutputFile& out = doc.stream;
  if (!out.is_open()) return;
  const bool beside = !doc.replacement.empty();
  if (beside) {
    ps_drop_replacement();
  } else {
    out.close();
  }
  report_abandoned(doc.file_name, beside);
  doc.started = 0;
  doc.page_count = 0;
  doc.page_pending = 0;
}

}  // namespace vx
