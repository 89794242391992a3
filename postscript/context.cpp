// The pen.
#include "postscript/backend.h"

namespace vx {

void ps_reset_pen() {
  ps.pen.count = 0;
  ps.pen.moved = 0;
  ps.pen.lost = 1;
}

}  // namespace vx
