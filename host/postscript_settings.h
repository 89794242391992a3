// The PostScript settings a host sends before it asks for a printgraph: the
// driver's documents take their prolog, fonts, title and page region from
// the host.
#pragma once

#include <string>

#include "host/client.h"

namespace vxhost {

// The prolog that ships with the sources.
std::string default_prolog_path();

// Send the prolog read from prolog_path, the font Helvetica, the title and
// an imageable region of a letter page less a quarter inch all round.
// False with a message in error when the prolog cannot be read or the
// driver refuses a setting.
bool send_postscript_settings(Driver& driver, const std::string& prolog_path, const std::string& title,
                              std::string& error);

}  // namespace vxhost
