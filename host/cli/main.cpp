// vxhost: drives the vxregis driver as the host does, plays deferred
// graphics files back and previews the driver's outputs as pictures.
#include <cstdio>
#include <cstring>
#include <exception>

#include "host/cli/commands.h"

namespace {

// The caller picks the stream to match its exit status: standard output with 0 when help was asked
// for, standard error with 2 when the command line was wrong.
void usage(std::FILE* to) {
  std::fputs(
      "usage: vxhost run [options] SCRIPT      send the requests of a script to the driver\n"
      "       vxhost play [options] FILE       play a deferred graphics file back\n"
      "       vxhost preview regis IN OUT.png  picture of a terminal stream\n"
      "       vxhost preview pcl IN OUT.png    picture of a LaserJet file\n"
      "       vxhost demo OUTDIR               run the built-in sample\n"
      "       vxhost term [--protocol sixel|kitty|iterm2] [--record FILE] [--] COMMAND [ARG...]\n"
      "                                        run COMMAND on a VT240 screen drawn as images,\n"
      "                                        its output copied into FILE with --record\n"
      "                                        (--sixel is --protocol sixel)\n"
      "       vxhost --version                 print the version\n"
      "Each command given --help prints its options.\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  // The words after the command name. The argc test above must come first, since argv + 2 would
  // otherwise lie past the end of the range; with argc 2 the vector is empty.
  const vxhost::Args args(argv + 2, argv + argc);
  const char* cmd = argv[1];
  // Accepted only as the sole word: with anything after it, no command below matches and the usage
  // is printed with status 2.
  if (std::strcmp(cmd, "--version") == 0 && args.empty()) {
    std::printf("vxhost %s\n", VX_VERSION);
    return 0;
  }
  if ((std::strcmp(cmd, "--help") == 0 || std::strcmp(cmd, "-h") == 0) && args.empty()) {
    usage(stdout);
    return 0;
  }
  // A command's own status is passed on unchanged, while a standard exception that escapes it
  // becomes one line on standard error and status 1.
  try {
    if (std::strcmp(cmd, "run") == 0) return vxhost::cmd_run(args);
    if (std::strcmp(cmd, "play") == 0) return vxhost::cmd_play(args);
    if (std::strcmp(cmd, "preview") == 0) return vxhost::cmd_preview(args);
    if (std::strcmp(cmd, "demo") == 0) return vxhost::cmd_demo(args);
    if (std::strcmp(cmd, "term") == 0) return vxhost::cmd_term(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxhost: %s\n", e.what());
    return 1;
  }
  // Reached only when the first word matched nothing above.
  usage(stderr);
  return 2;
}
