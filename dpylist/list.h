// The display list as a container: the current list, and the operations that
// set a list aside, install, duplicate or discard one.
#pragma once

#include <list>
#include <memory>

#include "records/display_entry.h"

namespace vx {

// The entries of one page in the order the requests were served; front() is
// the first entry and back() the last.  A std::list keeps every entry (and so
// a brush or spin record handed to a device operation) where it is while
// later entries are appended.
struct DisplayList {
  std::list<DisplayEntry> entries;
};

using DisplayEntries = std::list<DisplayEntry>;

// What the redraw remembers.
struct RefreshState {
  int can_refresh = 1;       // redraw_on does nothing while 0
  int refreshing_now = 0;    // 1 while redraw_on replays the list
  int redisplay_brush = 0;   // brush entries are redrawn only while non-zero
  int redisplay_spin = 0;    // the same for spin entries
};

// Everything the display list keeps: the list now in use and what the
// redraw remembers.
struct DisplayListState {
  std::unique_ptr<DisplayList> current;
  RefreshState refresh;
};
extern DisplayListState display_list_state;
inline constexpr RefreshState& refresh_state = display_list_state.refresh;

// The current list; null when there is none.
DisplayList* get_displaylist();

// Installs list as the current list (null for none); returns the one that
// was current.
std::unique_ptr<DisplayList> set_displaylist(std::unique_ptr<DisplayList> list);

// Releases every entry of list (through freeentry) and the list itself.
// Taking ownership means the current list can be deleted only after it has
// been set aside with set_displaylist.  Returns 0.
int delete_displaylist(std::unique_ptr<DisplayList> list);

// Releases entry (everything it owns) from list; returns the entry that
// followed it.  An entry whose type code is not one of the recorded kinds
// (DL_LINES to DL_IMAGE, 1 to 10) is reported, then released.
DisplayEntries::iterator freeentry(DisplayList& list, DisplayEntries::iterator entry);

// Fills plot as a new, all-zero plot state referring to the record's nr and nc
// cells.
void dspinplot(SpinPlot& plot, int& nr, int& nc);

// Appends a fully built entry to the current list, creating the list when
// there is none; returns the entry in its place.  Memory exhaustion aborts the
// request with the list unchanged.
DisplayEntry& append_entry(DisplayEntry entry);

}  // namespace vx
