// The subcommands of vxhost.  Each takes the words after its name and
// returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace vxhost {

using Args = std::vector<std::string>;

int cmd_run(const Args& args);      // vxhost run SCRIPT
int cmd_play(const Args& args);     // vxhost play FILE [options]
int cmd_preview(const Args& args);  // vxhost preview regis|pcl IN OUT.png
int cmd_demo(const Args& args);     // vxhost demo OUTDIR
int cmd_term(const Args& args);     // vxhost term [--sixel] [--] COMMAND [ARG...]

}  // namespace vxhost
