// Dropping the LaserJet job in progress, as if none had been started.
#pragma once

namespace vx {

// Close the PCL output (what was written stays in the file), release the page
// bitmap and return every setting of the back-end to its start-up value.
void hplj_discard_job();

}  // namespace vx
