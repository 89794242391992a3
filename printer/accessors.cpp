// The accessors of the current printer parameters.  Setters return 1 when
// they stored the value and 0 when they refused it.  Getters resolve an
// unset field (-1 or the empty string) from the host's PostScript settings
// when the method takes its defaults from them, then from the environment,
// then from a built-in default, each as its comment says.
#include "core/registry.h"
#include "printer/params.h"
#include "printer/printer.h"

namespace vx {

namespace {

// Whether the current method takes its defaults from the host's settings.
bool host_defaults() {
  const Backend* method = find_backend(PrGetMethod());
  return method != nullptr && method->defaults.host_settings;
}

}  // namespace

int PrSetMethod(const char* name) {
  if (name == nullptr) return 0;
  if (name[0] == '\0') {
    g_printer->method.clear();
    return 1;
  }
  const Backend* method = find_backend(name, kOptionPrefix);
  if (method == nullptr) return 0;
  g_printer->method = method->name;
  return 1;
}

// Unset: the environment's method, else the registry's default (the first
// method, "postscript"); stored once found.
const char* PrGetMethod() {
  if (g_printer->method.empty()) {
    const char* method = env_method();
    g_printer->method = method != nullptr ? method : default_method();
  }
  return g_printer->method.c_str();
}

// Unset: the environment's command, else "lpr -h -r".
const char* PrGetLaserJetCommand() {
  if (!g_printer->laserjet_command.empty()) return g_printer->laserjet_command.c_str();
  const char* command = env_laserjet_print_command();
  return command != nullptr ? command : "lpr -h -r";
}

// Unset: the host's command when the method takes the host's defaults, else empty.
const char* PrGetPostScriptCommand() {
  if (g_printer->postscript_command.empty() && host_defaults() && ps_par.command &&
      !ps_par.command->empty()) {
    return ps_par.command->c_str();
  }
  return g_printer->postscript_command.c_str();
}

const char* PrGetOutputFilename() { return g_printer->file.c_str(); }

// Unset: the host's output file template when the method takes the host's defaults, else empty.
const char* PrGetOutputTempfilename() {
  if (g_printer->tempfile.empty() && host_defaults() && ps_par.outfile &&
      !ps_par.outfile->empty()) {
    return ps_par.outfile->c_str();
  }
  return g_printer->tempfile.c_str();
}

// Unset: the host's horizontal when the method takes the host's defaults, else the
// environment's orientation, else landscape.
int PrGetLandscapeMode() {
  if (g_printer->landscape != -1) return g_printer->landscape;
  if (host_defaults()) return ps_par.horizontal;
  const int env = env_horizontal();
  return env != -1 ? env : 1;
}

// Unset: the host's onefile when the method takes the host's defaults, else unset.
int PrGetOnefile() {
  if (g_printer->onefile != -1) return g_printer->onefile;
  return host_defaults() ? ps_par.onefile : -1;
}

int PrGetPrintFiles() { return g_printer->print; }

// Unset: the host's rasters when the method takes the host's defaults, else the
// environment's LaserJet resolution, else 75.
int PrGetRasters() {
  if (g_printer->rasters != -1) return g_printer->rasters;
  if (host_defaults()) return ps_par.rasters;
  const int env = env_laserjet_dpi();
  return env != -1 ? env : 75;
}

// The name of the paper code, valid until the next call.
const char* PrGetPapersize() {
  if (ljcode_to_paper(g_printer->papersize, printer_state.accessor_state.papersize_name) == 0) return "";
  return printer_state.accessor_state.papersize_name;
}

int PrGetPrintgraphFlag() { return g_printer->do_printgraph; }

int PrGetEjectOp() { return g_printer->eject_op; }

}  // namespace vx
