// Dropping every open PostScript document, as if none had been started.
#pragma once

namespace vx {

// Close both output contexts (what was written stays in their files) and
// forget the back-end's working state and pen.
void ps_discard_documents();

}  // namespace vx
