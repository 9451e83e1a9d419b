/*
 * Appends entries to a shared list under the core lock and copies them out again by handle, which
 * is a position counted from one.
 */
#include "platform/win/switch_list.h"

#include "platform/win/win_core.h"

HSWITCH WinAddSwitchEntry(const SWCNTRL* entry) {
  std::lock_guard<std::mutex> guard(Core().lock);
  if (!entry) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  if (!FindWindow(entry->window)) return 0;
  SWCNTRL stored = *entry;
  stored.title[sizeof(stored.title) - 1] = '\0';  // a title without a terminator is cut
  Core().switchList.push_back(stored);
  // The first entry gets handle 1 and is read from index 0, which leaves 0 free for failure.
  return static_cast<HSWITCH>(Core().switchList.size());
}

BOOL WinQuerySwitchEntry(HSWITCH handle, SWCNTRL* entry) {
  std::lock_guard<std::mutex> guard(Core().lock);
  if (!entry || handle == 0 || handle > Core().switchList.size()) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  *entry = Core().switchList[handle - 1];
  return 1;
}
