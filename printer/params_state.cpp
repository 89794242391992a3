#include "printer/params.h"

namespace vx {

namespace {
CurrentPrinterParameters current_parameters;
}

CurrentPrinterParameters* g_printer = &current_parameters;
PsPar ps_par;

void reset_ps_par() { ps_par = PsPar{}; }

}  // namespace vx
