// The PostScript settings a host sends before it asks for a printgraph: the
// driver's documents take their prolog, fonts, colours, title and page
// region from the host.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/client/client.h"

namespace vxhost {

// The prolog installed beside the program (../share/vxregis/prolog.ps from
// its folder), or else the one in the sources it was built from.
std::string default_prolog_path();

// A colour table: n colours of m components, all first components first.
struct ColourTable {
  int n = 0;
  int m = 0;
  std::vector<float> values;
};

struct PostScriptSettings {
  std::string prolog_path = default_prolog_path();
  std::vector<std::string> fonts{"Helvetica"};
  std::string title = "TALVEX Graphics";
  // Points: left, bottom, right, top; a letter page less a quarter inch.
  std::array<float, 4> region{18.0f, 18.0f, 594.0f, 774.0f};
  ColourTable graphics_colours;  // sent when n > 0
  ColourTable image_colours;     // sent when n > 0
};

// Send the settings with "z" "p" requests.  False with a message in error
// when the prolog cannot be read or the driver refuses a setting.
bool send_postscript_settings(Driver& driver, const PostScriptSettings& settings, std::string& error);

}  // namespace vxhost
