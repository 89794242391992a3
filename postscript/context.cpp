// The two output contexts, the back-end's working state and the pen.
#include "postscript/backend.h"
#include "printer/params.h"

namespace vx {

PostScriptState postscript_state;

namespace {
PsContext& selected_context() { return g_printer->do_printgraph != 0 ? pgraph : master; }
}  // namespace

OutputFile& ps_out() {
  if (ps.out == nullptr) get_pscplot_context();
  return *ps.out;
}

void get_pscplot_context() {
  PsContext& c = selected_context();
  ps.out = &c.stream;
  ps.started = c.started;
  ps.page_count = c.page_count;
  ps.page_pending = c.page_pending;
  ps.file_name = &c.file_name;
  ps.old_name = &c.old_name;
  ps.defined = &c.defined;
}

void put_pscplot_context() {
  PsContext& c = selected_context();
  c.started = ps.started;
  c.page_count = ps.page_count;
  c.page_pending = ps.page_pending;
}

void ps_reset_pen() {
  ps.pen.count = 0;
  ps.pen.moved = 0;
  ps.pen.lost = 1;
}

}  // namespace vx
