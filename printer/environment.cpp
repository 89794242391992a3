// The printgraph environment variables.  Each call reads the environment
// afresh; an unrecognised value is reported and counts as not given.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/diag.h"
#include "core/registry.h"
#include "printer/printer.h"

namespace vx {

namespace {

// The LaserJet resolutions, accepted only as these exact texts.
struct Resolution {
  const char* text;
  int dpi;
};
constexpr Resolution kResolutions[] = {{"75", 75}, {"100", 100}, {"150", 150}, {"300", 300}};

// A variable set to none of the values it may take; the value is quoted
// whole, however long.
void report_value(const char* variable, const char* value, const char* expected) {
  const std::string message = dmtext("Environment variable %s is set to \"%s\".  It should be set to %s.",
                                     variable, value, expected);
  dmerro(message.c_str());
}

// The methods the registry suggests, each quoted, the last two joined by
// "or": "postscript", "laserjet" or "sun_rasterfile".
std::string suggested_methods() {
  std::string list;
  const char* held = nullptr;  // the latest name, written once the next is known
  for (const Backend& b : installed_backends()) {
    if (!b.suggested) continue;
    if (held != nullptr) list += (list.empty() ? "\"" : ", \"") + std::string(held) + "\"";
    held = b.name;
  }
  if (held != nullptr) list += (list.empty() ? "\"" : " or \"") + std::string(held) + "\"";
  return list;
}

}  // namespace

int env_horizontal() {
  const char* value = std::getenv("VX_PRINT_ORIENTATION");
  if (value == nullptr) return -1;
  if (value[0] == 'p') return 0;
  if (value[0] == 'l') return 1;
  report_value("VX_PRINT_ORIENTATION", value, "either \"landscape\" or \"portrait\"");
  return -1;
}

int env_laserjet_dpi() {
  const char* value = std::getenv("VX_LASERJET_DPI");
  if (value == nullptr) return -1;
  for (const Resolution& r : kResolutions) {
    if (std::strcmp(value, r.text) == 0) return r.dpi;
  }
  report_value("VX_LASERJET_DPI", value, "\"75\", \"100\", \"150\", or \"300\"");
  return -1;
}

int env_onefile() {
  const char* value = std::getenv("VX_PRINTGRAPH_ONEFILE");
  if (value == nullptr) return -1;
  if (value[0] == 'y') return 1;
  if (value[0] == 'n') return 0;
  report_value("VX_PRINTGRAPH_ONEFILE", value, "either \"yes\" or \"no\"");
  return -1;
}

const char* env_method() {
  const char* value = std::getenv("VX_PRINTGRAPH_METHOD");
  if (value == nullptr) return nullptr;
  if (const Backend* method = find_backend(value, kEnvironmentPrefix)) return method->name;
  report_value("VX_PRINTGRAPH_METHOD", value, suggested_methods().c_str());
  return nullptr;
}

const char* env_laserjet_print_command() {
  const char* value = std::getenv("VX_LASERJET_PRINT_COMMAND");
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace vx
