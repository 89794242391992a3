// Placeholders until the subcommands are written.
#include <cstdio>

#include "host/commands.h"

namespace vxhost {

namespace {
int not_yet(const char* what) {
  std::fprintf(stderr, "vxhost: %s is not available yet\n", what);
  return 2;
}
}  // namespace

int cmd_play(const Args&) { return not_yet("play"); }
int cmd_preview(const Args&) { return not_yet("preview"); }

}  // namespace vxhost
