/*
 * Defines the shared printer_state object and resets ps_par by assigning defaults.
 */
#include "printer/params.h"

namespace vx {

PrinterState printer_state;

void reset_ps_par() { ps_par = PsPar{}; }

}  // namespace vx
