// dejecz: the finished page gives way to one snapshot of the parameter state
// that replaying it leaves behind.
#include <iterator>

#include "dpylist/display_list.h"
#include "dpylist/list.h"
#include "dpylist/owned.h"
#include "dpylist/saved_params.h"

namespace vx {

void dejecz() {
  const LiveParamsSaved live;
  DisplayList* list = get_displaylist();
  if (list != nullptr) {
    for (const DisplayEntry& entry : list->entries) {
      if (const auto* diff = std::get_if<ParDiffEntry>(&entry.payload)) {
        amdiff(diff->changes, diff->n);
        silence_messages();
      } else if (const auto* snapshot = std::get_if<ParSetEntry>(&entry.payload)) {
        load_snapshot(*snapshot);
        silence_messages();
      }
    }
  }

  // Build the new page's snapshot (and the list, when there is none) before
  // releasing anything, so a failed allocation leaves the list untouched.
  ParSetEntry page_start;
  page_start.values = copy_array(std::span<const float>(g_bgrp), kBgrpSize);
  page_start.n = kBgrpSize;
  DisplayEntries fresh;
  guard_memory([&] {
    fresh.push_back(DisplayEntry{std::move(page_start)});
    if (list == nullptr) {
      set_displaylist(std::make_unique<DisplayList>());
      list = get_displaylist();
    }
  });

  for (auto it = list->entries.begin(); it != list->entries.end();) it = freeentry(*list, it);
  list->entries.splice(list->entries.end(), fresh);
}

}  // namespace vx
