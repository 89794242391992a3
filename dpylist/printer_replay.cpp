// to_postscript and to_laserjet: the display list replayed into a printer
// back-end, one page per parameter snapshot.
#include <algorithm>
#include <type_traits>

#include "core/diag.h"
#include "core/saved_params.h"
#include "dpylist/display_list.h"
#include "dpylist/list.h"
#include "dpylist/refresh.h"
#include "dpylist/replay_dispatch.h"
#include "laserjet/laserjet.h"
#include "postscript/postscript.h"
#include "regis/regis.h"

namespace vx {

namespace {

// The PostScript image routine corrects its range in place; it works on
// copies so the recorded entry stays as it was.
void ps_image(std::span<const float> x, std::span<const float> y, std::span<const float> z,
              int nx, int ny, int nz, float zlow, float zhigh, float missing) {
  ps_zimagz(x, y, z, nx, ny, nz, zlow, zhigh, missing);
}

// One entry; false when the back-end refused to begin a page.
bool replay_entry(const PrinterBackend& backend, DisplayEntry& entry) {
  return visit_entry(entry, [&](auto& record) -> bool {
    using R = std::remove_cvref_t<decltype(record)>;
    if constexpr (is_drawing_entry_v<R>) {
      replay_drawing(backend, record);
    } else if constexpr (std::is_same_v<R, ParDiffEntry>) {
      backend.amdiff(record.changes, record.n);
      silence_messages();
    } else if constexpr (std::is_same_v<R, ParSetEntry>) {
      // The back-end loads the snapshot itself as it begins the page.  It
      // is given no more values than the entry holds.
      const int n = std::min(record.n, static_cast<int>(record.values.size()));
      return backend.init(record.values.data(), n) != 0;
    } else if constexpr (std::is_same_v<R, BrushEntry>) {
      backend.brush();
    } else if constexpr (std::is_same_v<R, SpinEntry>) {
      backend.spin();
    } else {
      static_assert(std::is_same_v<R, ForeignEntry>);
      dmprog(dmfmt("Unknown display list type: %d.", record.type));
    }
    return true;
  });
}

}  // namespace

const PrinterBackend postscript_backend = {
    ps_init,   ps_zlinsz, ps_zpolyz, ps_zpntsz, ps_zsegsz,  ps_ztextz,
    ps_amdiff, ps_zbrshz, ps_zspinz, ps_image,  ps_zflshz, ps_zwrapz,
};

const PrinterBackend laserjet_backend = {
    hplj_init,   hplj_zlinsz, hplj_zpolyz, hplj_zpntsz, hplj_zsegsz,  hplj_ztextz,
    hplj_amdiff, hplj_zbrshz, hplj_zspinz, hplj_zimagz, hplj_zflshz, hplj_zwrapz,
};

int replay_to_printer(const PrinterBackend& backend) {
  DisplayList* list = get_displaylist();
  if (list == nullptr) return 0;
  dim_display();
  bool finished = true;
  {
    const LiveParamsSaved live;
    for (DisplayEntry& entry : list->entries) {
      if (!replay_entry(backend, entry)) {
        finished = false;
        break;
      }
    }
    if (finished) {
      backend.flush();
      backend.wrap();
    }
  }
  undim_display();
  return finished ? 1 : 0;
}

int to_postscript() { return replay_to_printer(postscript_backend); }

int to_laserjet() { return replay_to_printer(laserjet_backend); }

}  // namespace vx
