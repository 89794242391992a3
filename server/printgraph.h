// The printgraph request: the display list replayed into the printer
// back-end the option string and the settings choose.
#pragma once

namespace vx {

int zsavez(const char* options);
void to_printer(const char* options);

// The page redrawn on the terminal.
int refresh_display();

}  // namespace vx
