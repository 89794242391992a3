// The subcommands of vxhost.  Each takes the words after its name and
// returns the process exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vxhost {

using Args = std::vector<std::string>;

// A subcommand given the one word --help (or -h) prints its usage on
// standard output and succeeds; a wrong command line prints it on standard
// error and fails with status 2.
inline bool help_asked(const Args& args) {
  return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}
inline int show_help(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}
inline int usage_error(const char* usage) {
  std::fputs(usage, stderr);
  return 2;
}

int cmd_run(const Args& args);      // vxhost run SCRIPT
int cmd_play(const Args& args);     // vxhost play FILE [options]
int cmd_preview(const Args& args);  // vxhost preview regis|pcl IN OUT.png
int cmd_demo(const Args& args);     // vxhost demo OUTDIR
int cmd_term(const Args& args);     // vxhost term [--protocol sixel|kitty|iterm2] [--record FILE] [--] COMMAND [ARG...]

}  // namespace vxhost
