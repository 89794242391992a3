// The printgraph request: the option string applies to this one printgraph,
// the display list is replayed into the chosen printer file, and the printer
// parameters are put back as they were, also when the replay is abandoned.
#include <cstdlib>
#include <new>

#include "core/diag.h"
#include "core/registry.h"
#include "dpylist/replay.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "regis/device.h"
#include "server/printgraph.h"

namespace vx {

namespace {

// Puts the saved printer parameters back when the printgraph ends.
class RestoreParameters {
 public:
  RestoreParameters() { save_pparms(); }
  ~RestoreParameters() { restore_pparms(); }
  RestoreParameters(const RestoreParameters&) = delete;
  RestoreParameters& operator=(const RestoreParameters&) = delete;
};

// Runs the replay; when the request is left from inside it by an
// exception (memory running out, or any other abort), the half-written
// output is closed and reported before the request unwinds further.
void replay_or_abandon(Device& printer) {
  try {
    try {
      replay_to_printer(printer, regis_device());
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  } catch (...) {
    // Abandoning takes no memory; should anything fail in it all the same,
    // the request's own exit goes on unchanged.
    try {
      printer.abandon();
    } catch (...) {
    }
    throw;
  }
}

void print_with(const char* options) {
  pparms(options);
  const char* method = PrGetMethod();
  // On request, the settings this printgraph resolved to, for the user.
  if (VX_isyes(std::getenv("VX_PRINTGRAPH_REPORT"))) print_pparms();
  const Backend* backend = find_backend(method);
  if (backend != nullptr && backend->device != nullptr) {
    replay_or_abandon(backend->device());
  } else {
    dmerro(dmtext("Cannot use printgraph method \"%s\".", method).c_str());
  }
}

}  // namespace

int zsavez(const char* options) {
  to_printer(options);
  return 0;
}

void to_printer(const char* options) {
  const RestoreParameters restore;
  // Names, commands and messages are held whole in strings; memory running
  // out for one of them aborts the request like any other allocation.
  try {
    print_with(options);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

int refresh_display() { return redraw_on(regis_device()); }

}  // namespace vx
