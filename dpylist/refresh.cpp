// refresh_display: the page drawn again on the terminal from the display list.
#include "dpylist/refresh.h"
#include "dpylist/replay_dispatch.h"

#include <type_traits>

#include "core/diag.h"
#include "core/saved_params.h"
#include "dpylist/display_list.h"
#include "dpylist/list.h"
#include "graphics/graphics.h"
#include "regis/image.h"
#include "regis/regis.h"

namespace vx {

RefreshState refresh_state;

const TerminalTarget regis_target = {
    zejecz, zflshz, newly_exposed, zlinsz, zpolyz, zpntsz, zsegsz, ztextz, zimagz, zbrshz, zspinz,
};

namespace {

// Marks the redraw as running; cleared however it ends.
class Refreshing {
 public:
  Refreshing() { refresh_state.refreshing_now = 1; }
  ~Refreshing() { refresh_state.refreshing_now = 0; }
  Refreshing(const Refreshing&) = delete;
  Refreshing& operator=(const Refreshing&) = delete;
};

// The mode the redraw hands to the brush and spin operations.
constexpr int kRedrawMode = 2;

void draw_entry(const TerminalTarget& target, DisplayEntry& entry) {
  visit_entry(entry, [&](auto& record) {
    using R = std::remove_cvref_t<decltype(record)>;
    if constexpr (is_drawing_entry_v<R>) {
      replay_drawing(target, record);
    } else if constexpr (std::is_same_v<R, ParDiffEntry>) {
      amdiff(record.changes, record.n);
      silence_messages();
    } else if constexpr (std::is_same_v<R, ParSetEntry>) {
      load_block(record.values, record.n);
      silence_messages();
    } else if constexpr (std::is_same_v<R, BrushEntry>) {
      if (refresh_state.redisplay_brush != 0) target.brush(record, kRedrawMode);
    } else if constexpr (std::is_same_v<R, SpinEntry>) {
      if (refresh_state.redisplay_spin != 0) target.spin(record, kRedrawMode);
    } else {
      static_assert(std::is_same_v<R, ForeignEntry>);
      dmprog(dmfmt("Unknown display list type: %d.", record.type));
    }
  });
}

}  // namespace

int redraw_on(const TerminalTarget& target) {
  if (refresh_state.can_refresh == 0) return 0;
  DisplayList* list = get_displaylist();
  if (list == nullptr) return 0;
  const LiveParamsSaved live;
  const Refreshing running;
  bool complete = false;
  while (!complete) {
    target.eject();
    complete = true;
    for (DisplayEntry& entry : list->entries) {
      if (target.newly_exposed() != 0) {
        // The screen changed under the redraw: start again from the top.
        target.flush();
        live.restore();
        complete = false;
        break;
      }
      draw_entry(target, entry);
    }
  }
  target.flush();
  return 1;
}

int refresh_display() { return redraw_on(regis_target); }

}  // namespace vx
