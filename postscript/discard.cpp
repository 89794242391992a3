/*
 * Returns both documents and the state they share to their defaults.
 */
#include "postscript/discard.h"

#include <memory>

#include "postscript/backend.h"

namespace vx {

void ps_discard_documents() {
  for (PsContext* c : {&master, &pgraph}) {
    // Rebuilt in place, so references to either context stay valid.
    std::destroy_at(c);
    std::construct_at(c);
  }
  ps = PsBackend{};
}

}  // namespace vx
