// A LaserJet printgraph abandoned part way: the page is dropped, the file
// is closed as it stands and the user is told which file is incomplete.
// Nothing here takes memory: it runs when there is none.
#include "core/diag.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"

namespace vx {

void hplj_abandon() {
  const bool open = lj.job_open;
  const char* message = dmfmt("Printgraph abandoned: \"%s\" is incomplete.", lj.file_name.c_str());
  lj.out.file().close();  // as it stands: no report of its writes
  lj.job_open = false;
  lj_drop_page();
  if (open) dmerro(message);
}

}  // namespace vx
