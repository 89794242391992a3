// A LaserJet printgraph abandoned part way: the page is dropped and the user
// is told what became of the file.  A job appended after others is cut off,
// so the file is left as it was; a file of this job alone is closed as it
// stands and named incomplete.  Nothing here takes memory: it runs when
// there is none.
#include "laserjet/laserjet.h"
#include "laserjet/page.h"
#include "printer/output_job.h"

namespace vx {

void hplj_abandon() {
  const bool open = lj.job_open;
  OutputFile& file = lj.out.file();
  const bool after_others = open && lj.job_start > 0;
  if (after_others) file.cut_back(lj.job_start);
  file.close();  // no report of its writes
  lj.job_open = false;
  lj.onefile_open = false;
  lj_drop_page();
  if (open) report_abandoned(lj.file_name, after_others);
}

}  // namespace vx
