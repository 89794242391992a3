// dejecz: the finished page gives way to one snapshot of the parameter state
// that replaying it leaves behind.
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "core/saved_params.h"
#include "dpylist/list.h"
#include "dpylist/owned.h"
#include "dpylist/recorders.h"

namespace vx {

namespace {

// Whether the snapshot and its list node can be had now, asked of the
// system without the out-of-memory abort.
bool memory_for_snapshot() {
  if (g_alloc_budget >= 0 && g_alloc_budget < static_cast<long>(sizeof(float)) * kBgrpSize) return false;
  try {
    DisplayEntries probe;
    probe.push_back(DisplayEntry{ParSetEntry{std::vector<float>(kBgrpSize), kBgrpSize}});
    if (get_displaylist() == nullptr) (void)std::make_unique<DisplayList>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

void dejecz() {
  const LiveParamsSaved live;
  DisplayList* list = get_displaylist();
  if (list != nullptr) {
    for (const DisplayEntry& entry : list->entries) {
      if (const auto* diff = std::get_if<ParDiffEntry>(&entry.payload)) {
        amdiff(diff->changes, diff->n);
        silence_messages();
      } else if (const auto* snapshot = std::get_if<ParSetEntry>(&entry.payload)) {
        load_block(snapshot->values, snapshot->n);
        silence_messages();
      }
    }
  }

  // The new page's snapshot (and the list, when there is none) is built
  // before anything is released.  When memory is too full for it, the
  // finished page is released first and the snapshot made in the room that
  // gives: a list that has filled the memory never stops a new page.
  DisplayEntries fresh;
  const auto build = [&] {
    ParSetEntry page_start;
    page_start.values = copy_array(std::span<const float>(g_bgrp), kBgrpSize);
    page_start.n = kBgrpSize;
    guard_memory([&] {
      fresh.push_back(DisplayEntry{std::move(page_start)});
      if (list == nullptr) {
        set_displaylist(std::make_unique<DisplayList>());
        list = get_displaylist();
      }
    });
  };
  const auto release_page = [&] {
    if (list == nullptr) return;
    for (auto it = list->entries.begin(); it != list->entries.end();) it = freeentry(*list, it);
  };
  if (!memory_for_snapshot()) release_page();
  build();
  release_page();
  list->entries.splice(list->entries.end(), fresh);
}

}  // namespace vx
