// The printgraph request: the display list replayed into the printer
// back-end the option string and the settings choose.
#pragma once

namespace vx {

int zsavez(const char* options);
void to_printer(const char* options);

// The page redrawn on the terminal, and replayed into each printer.
int refresh_display();
int to_postscript();
int to_laserjet();

}  // namespace vx
