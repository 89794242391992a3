// The display list replayed into a device: the redraw of the page on the
// screen, and the printer replay that makes one page per snapshot.
#pragma once

#include "core/device.h"
#include "dpylist/list.h"

namespace vx {

// The page drawn again on screen from a new frame; started again from the
// top when the screen changes under it.  1 when drawn, 0 when there was
// nothing to draw or redrawing is off.  The live block comes back as it was.
int redraw_on(Device& screen);

// The list replayed into printer, each snapshot beginning a page; screen is
// dimmed meanwhile.  1 when complete (flushed and wrapped up), 0 when there
// was no list or the printer refused a page.  The live block comes back.
int replay_to_printer(Device& printer, Device& screen);

}  // namespace vx
