// The built-in sample plot of vxhost demo, for the demo and for tests that
// want an ordinary plot.
#pragma once

#include "host/client/client.h"
#include "host/cli/postscript_settings.h"

namespace vxhost {

// The PostScript settings the demo's host sends.
PostScriptSettings demo_settings();

// Draw the sample on an initialised driver; block is its parameter block.
void draw_demo_plot(Driver& d, const Block& block);

}  // namespace vxhost
