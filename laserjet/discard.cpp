#include "laserjet/discard.h"

#include <memory>

#include "laserjet/page.h"

namespace vx {

void hplj_discard_job() {
  // The writer cannot be assigned: rebuild the whole state in place.
  std::destroy_at(&lj);
  std::construct_at(&lj);
}

}  // namespace vx
