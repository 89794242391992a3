// The printer settings of the current printgraph and the PostScript settings
// that the host sends with the "z" "p" requests.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "printer/printer.h"

namespace vx {

// Unset values are -1, -1.0 or the empty string.  Text fields are kept
// whole, byte for byte.
struct CurrentPrinterParameters {
  std::string method;
  std::string postscript_command;
  std::string laserjet_command;
  std::string file;
  std::string tempfile;
  int landscape = -1;
  int onefile = -1;
  int print = -1;
  int maximize = -1;
  int rasters = -1;
  int papersize = -1;
  std::string papername;
  float width = -1.0f;
  float height = -1.0f;
  int do_printgraph = 1;
  int font = -1;
  int eject_op = 0;
};

// The host's PostScript settings.  Strings arrive with their terminating NUL
// counted in their length; they are kept up to the first NUL (a string sent
// without one is terminated at its end).  Absent strings are std::nullopt.
struct PsPar {
  std::vector<std::string> prolog;
  int n_prolog = 0;
  std::vector<std::string> fonts;
  int n_fonts = 0;
  std::vector<char> font_used;
  std::vector<char> font_on_page;
  std::optional<std::string> outfile;
  int outfile_seq = 0;
  std::optional<std::string> command;
  std::vector<std::string> bu_lines;
  int n_bu_lines = 0;
  std::vector<std::string> setup_lines;
  int n_setup_lines = 0;
  std::vector<std::string> bw_lines;
  int n_bw_lines = 0;
  std::optional<std::string> title;
  std::vector<float> gcolors;  // n_gcolors by gcolor_size, component-major
  int n_gcolors = 0;
  int gcolor_size = 0;
  std::vector<float> icolors;
  int n_icolors = 0;
  int icolor_size = 0;
  int back_col = -1;
  int bcolor_size = 0;
  std::vector<float> bcolor;
  std::array<float, 4> region{};
  float width = 0.0f;
  float height = 0.0f;
  int rasters = 300;
  int reserved = 1;
  float point_size = 14.0f;
  int dsc_level = 300;
  int path_limit = 750;
  int append = 0;
  int horizontal = 0;
  int maximize = 0;
  int onefile = 0;
  short pver_found = 0;
};

// The copy of the parameters that a printgraph puts back when it ends.
// There is one slot: a second save replaces the first.
struct SaveSlot {
  std::optional<CurrentPrinterParameters> saved;
};

// What the accessors keep between calls.
struct AccessorState {
  char papersize_name[kPaperNameSize] = "";  // PrGetPapersize's result
};

// What mktempx keeps for the whole run.
struct TempNameState {
  std::array<char, 4> counter{'A', 'A', 'A', 'A'};  // each letter A to Z
  std::mt19937 random{std::random_device{}()};      // letters of the unique names
};

// Everything the printer service keeps for the process.
struct PrinterState {
  CurrentPrinterParameters current_parameters;
  PsPar ps_par;
  SaveSlot save_slot;
  AccessorState accessor_state;
  TempNameState temp_names;
};
extern PrinterState printer_state;

// The current parameters, reached through one pointer that every user shares.
inline constexpr CurrentPrinterParameters* g_printer = &printer_state.current_parameters;
inline constexpr PsPar& ps_par = printer_state.ps_par;
inline constexpr TempNameState& g_temp_names = printer_state.temp_names;

// Reset at the first "I" or "M" request: everything cleared, then the defaults.
void reset_ps_par();

}  // namespace vx
