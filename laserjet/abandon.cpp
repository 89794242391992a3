// A LaserJet printgraph abandoned part way: the page is dropped, the file
// is closed as it stands and the user is told which file is incomplete.
#include <string>

#include "core/diag.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"

namespace vx {

void hplj_abandon() {
  if (!lj.job_open) {
    lj_drop_page();
    return;
  }
  const std::string name = lj.file_name;
  lj_drop_page();
  dmerro(dmfmt("Printgraph abandoned: \"%s\" is incomplete.", name.c_str()));
}

}  // namespace vx
