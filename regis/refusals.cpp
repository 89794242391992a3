// Requests the terminal cannot serve: colour maps, brushing and spinning.
#include "core/diag.h"
#include "records/entries.h"
#include "regis/image.h"

namespace vx {

void zscolz(int, std::span<const int>, std::span<const int>, std::span<const int>,
            std::span<const int>) {
  dmstat("This device driver cannot change its color map.");
}

void zbrshz(BrushEntry& entry, const int&) {
  if (entry.sel_count) *entry.sel_count = 0;
  dmstat("You cannot brush with this device driver.");
}

void zspinz(SpinEntry&, const int&) { dmstat("This device driver does not support spinning."); }

}  // namespace vx
