// vxhost run: send the requests of a script to a fresh driver.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "host/client/client.h"
#include "host/cli/commands.h"
#include "host/client/files.h"
#include "host/cli/script.h"

namespace vxhost {

namespace {
constexpr const char* run_usage =
    "usage: vxhost run [-v] [--terminal FILE] [--driver PATH] [--env NAME=VALUE] SCRIPT\n";
}  // namespace

// Returns 0 only when run_script counts no failed line. The script is read whole before the Driver
// is made, so an unreadable one returns 1 without it.
int cmd_run(const Args& args) {
  if (help_asked(args)) return show_help(run_usage);
  DriverOptions options;
  options.terminal = TerminalKind::Inherit;
  ScriptOptions script_options;
  std::string script_path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-v") {
      script_options.verbose = true;
    } else if (a == "--terminal" && i + 1 < args.size()) {
      options.terminal = TerminalKind::File;
      options.terminal_file = args[++i];
    } else if (a == "--driver" && i + 1 < args.size()) {
      options.driver_path = args[++i];
    } else if (a == "--env" && i + 1 < args.size()) {
      options.env_set.push_back(args[++i]);
    } else if (script_path.empty() && (a.empty() || a[0] != '-' || a == "-")) {
      // A lone "-" means standard input. A second name is a usage error.
      script_path = a;
    } else {
      return usage_error(run_usage);
    }
  }
  if (script_path.empty()) return usage_error(run_usage);
  std::istringstream file;
  std::istream* in = &std::cin;
  if (script_path != "-") {
    std::string text, why;
    if (!read_whole(script_path, text, why)) {
      std::cerr << "vxhost: " << cannot_read(script_path, why) << "\n";
      return 1;
    }
    file.str(std::move(text));
    in = &file;
    const auto slash = script_path.find_last_of('/');
    // For "jobs/a.txt" this gives "jobs".
    if (slash != std::string::npos) script_options.source_dir = script_path.substr(0, slash);
  }
  // Progress only when the terminal stream goes elsewhere.
  script_options.progress = options.terminal == TerminalKind::File && ::isatty(2) && !script_options.verbose;
  Driver driver(options);
  const int failures = run_script(driver, *in, std::cout, script_options);
  // Closing comes first, so the wait is not for a driver that still expects requests.
  driver.close_requests();
  driver.wait_exit();
  return failures == 0 ? 0 : 1;
}

}  // namespace vxhost
