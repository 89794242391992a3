#include "dpylist/replay.h"

#include <type_traits>

#include "core/counts.h"
#include "core/diag.h"
#include "core/saved_params.h"
#include "dpylist/list.h"

namespace vx {

namespace {

// Marks the redraw as running; cleared however it ends.
class Refreshing {
 public:
  Refreshing() { refresh_state.refreshing_now = 1; }
  ~Refreshing() { refresh_state.refreshing_now = 0; }
  Refreshing(const Refreshing&) = delete;
  Refreshing& operator=(const Refreshing&) = delete;
};

// The mode brush and spin records are drawn with when replayed.
constexpr int kReplayMode = 2;

enum class Replay { Redraw, Print };

// One entry into dev; false when a printer refused to begin a page.
template <Replay kind>
bool replay_entry(Device& dev, DisplayEntry& entry) {
  return visit_entry(entry, [&](auto& record) -> bool {
    using R = std::remove_cvref_t<decltype(record)>;
    if constexpr (std::is_same_v<R, LinesEntry>) {
      dev.lines(record.view());
    } else if constexpr (std::is_same_v<R, PolygonEntry>) {
      dev.polygon(record.view());
    } else if constexpr (std::is_same_v<R, PointsEntry>) {
      dev.points(record.view());
    } else if constexpr (std::is_same_v<R, SegmentsEntry>) {
      dev.segments(record.view());
    } else if constexpr (std::is_same_v<R, TextEntry>) {
      dev.text(record.view());
    } else if constexpr (std::is_same_v<R, ImageEntry>) {
      dev.image(record.view());
    } else if constexpr (std::is_same_v<R, ParDiffEntry>) {
      dev.change_parameters(record.changes, record.n);
      silence_messages();
    } else if constexpr (std::is_same_v<R, ParSetEntry>) {
      if constexpr (kind == Replay::Redraw) {
        load_block(record.values, record.n);
        silence_messages();
      } else {
        // The printer loads the snapshot itself as it begins the page; it
        // is given no more values than the entry holds.
        const std::span<const float> values(record.values);
        return dev.begin_page(values.first(
            static_cast<std::size_t>(count_within(record.n, {record.values.size()}))));
      }
    } else if constexpr (std::is_same_v<R, BrushEntry>) {
      if (kind == Replay::Print || refresh_state.redisplay_brush != 0) dev.brush(record, kReplayMode);
    } else if constexpr (std::is_same_v<R, SpinEntry>) {
      if (kind == Replay::Print || refresh_state.redisplay_spin != 0) dev.spin(record, kReplayMode);
    } else {
      static_assert(std::is_same_v<R, ForeignEntry>);
      dmprog(dmfmt("Unknown display list type: %d.", record.type));
    }
    return true;
  });
}

}  // namespace

int redraw_on(Device& screen) {
  if (refresh_state.can_refresh == 0) return 0;
  DisplayList* list = get_displaylist();
  if (list == nullptr) return 0;
  const LiveParamsSaved live;
  const Refreshing running;
  bool complete = false;
  while (!complete) {
    screen.new_frame();
    complete = true;
    for (DisplayEntry& entry : list->entries) {
      if (screen.newly_exposed()) {
        // The screen changed under the redraw: start again from the top.
        screen.flush();
        live.restore();
        complete = false;
        break;
      }
      replay_entry<Replay::Redraw>(screen, entry);
    }
  }
  screen.flush();
  return 1;
}

int replay_to_printer(Device& printer, Device& screen) {
  DisplayList* list = get_displaylist();
  if (list == nullptr) return 0;
  screen.dim();
  bool finished = true;
  {
    const LiveParamsSaved live;
    for (DisplayEntry& entry : list->entries) {
      if (!replay_entry<Replay::Print>(printer, entry)) {
        finished = false;
        break;
      }
    }
    if (finished) {
      printer.flush();
      printer.wrap_up();
    }
  }
  screen.undim();
  return finished ? 1 : 0;
}

}  // namespace vx
