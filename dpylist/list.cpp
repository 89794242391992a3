// The current display list and the operations on whole lists and entries.
#include "dpylist/list.h"

#include <utility>

#include "core/diag.h"
#include "dpylist/owned.h"
#include "dpylist/recorders.h"

namespace vx {

// Holds the one current display list, whose ownership set_displaylist swaps in and out.
// append_entry adds to its end, and delete_displaylist takes a list already set aside and passes
// each entry through freeentry.
DisplayListState display_list_state;

DisplayList* get_displaylist() { return display_list_state.current.get(); }

std::unique_ptr<DisplayList> set_displaylist(std::unique_ptr<DisplayList> list) {
  return std::exchange(display_list_state.current, std::move(list));
}

DisplayEntries::iterator freeentry(DisplayList& list, DisplayEntries::iterator entry) {
  const int type = entry->type();
  if (type < DL_LINES || type > DL_IMAGE) dmprog(dmfmt("Unkown type in freeentry (%d).", type));
  return list.entries.erase(entry);
}

int delete_displaylist(std::unique_ptr<DisplayList> list) {
  if (list) {
    // Erasing invalidates it, so the loop goes on from the iterator freeentry returns.
    for (auto it = list->entries.begin(); it != list->entries.end();) it = freeentry(*list, it);
  }
  return 0;
}

void dspinplot(SpinPlot& plot, int& nr, int& nc) {
  plot.nr = &nr;
  plot.nc = &nc;
  plot.c3 = new_cell();
  plot.c4 = new_cell();
  plot.c5 = new_cell();
  // The table is sized from nr and nc now, so both must hold their final values before the call.
  plot.values = alloc_array<int>(table_size(nr, nc));
  for (auto& row : plot.matrix) {
    row = guard_memory([] { return std::make_unique<std::array<int, 3>>(); });
  }
  plot.c8 = new_cell();
}

DisplayEntry& append_entry(DisplayEntry entry) {
  return guard_memory([&]() -> DisplayEntry& {
    // The node is made first: if that fails nothing has changed.
    DisplayEntries node;
    node.push_back(std::move(entry));
    if (!display_list_state.current) display_list_state.current = std::make_unique<DisplayList>();
    auto& entries = display_list_state.current->entries;
    // Splicing relinks the finished node without allocating, so it cannot run out of memory and
    // the returned reference stays valid.
    entries.splice(entries.end(), node);
    return entries.back();
  });
}

}  // namespace vx
