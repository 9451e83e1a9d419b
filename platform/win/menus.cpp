/*
 * Creates menu windows from registered templates, opens them as popups and changes the text of
 * single items. A loaded menu is a window record pointing at its template; changed texts go into
 * the record's own itemTexts, so the template stays as registered. The popup and text calls gather
 * what the host needs under the core lock and call the host only after releasing it.
 */
#include "platform/win/menus.h"

#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"

namespace {

// The accelerators a key pressed in the window reaches first: those of the nearest window up
// its parent chain that has any.
const AcceleratorTableTemplate* AcceleratorsOver(const WindowRecord* window) {
  // The walk starts at the window itself, so its own table wins over one further up.
  for (; window; window = window->parent) {
    if (window->accelerators) return window->accelerators;
  }
  return nullptr;
}

}  // namespace

HWND WinLoadMenu(HWND owner, HMODULE module, ULONG id) {
  const MenuTemplate* menu = FindMenuTemplate(module, id);
  if (!menu) {
    SetLastError(WINERR_RESOURCE_NOT_FOUND);
    return nullptr;
  }
  WindowRecord* record = nullptr;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    if (!CurrentQueue()) {
      SetLastError(WINERR_NO_MESSAGE_QUEUE);
      return nullptr;
    }
    WindowRecord* ownerRecord = FindWindow(owner);
    if (!ownerRecord) return nullptr;
    // A loaded menu belongs to no window tree: it has no place until it pops up.
    record = NewWindowLocked(WindowKind::menu, nullptr, ownerRecord);
    record->hostKind = HostWindowKind::menu;
    record->className = "#menu";
    record->procedure = MenuWindowProc;
    record->id = id;
    record->menuTemplate = menu;
  }
  // Creation is finished with the lock released; if that fails, the caller gets null instead of
  // the handle.
  HWND window = record;
  return FinishCreation(window, nullptr) ? window : nullptr;
}

BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, ULONG, ULONG options) {
  HostPopupMenu popup;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* parentRecord = FindWindowOrDesktop(parent);
    WindowRecord* ownerRecord = FindWindow(owner);
    WindowRecord* menuRecord = FindWindow(menu);
    if (!parentRecord || !ownerRecord || !menuRecord) return 0;
    // A window without a template is refused before its owner is changed.
    if (!menuRecord->menuTemplate) {
      SetLastError(WINERR_INVALID_WINDOW);
      return 0;
    }
    // The command goes to the owner named here, whoever loaded the menu.
    menuRecord->owner = ownerRecord;
    // x and y count from the parent's origin: with the origin at (100, 50), the position (10, 20)
    // becomes (110, 70) on the desktop.
    const POINTL origin = DesktopOrigin(*parentRecord);
    popup.menu = menu;
    popup.owner = owner;
    popup.position = POINTL{origin.x + x, origin.y + y};
    popup.options = options;
    popup.items = HostMenuItems(menuRecord->menuTemplate->items, menuRecord->menuTemplate->count,
                                AcceleratorsOver(ownerRecord), menuRecord->itemTexts);
  }
  if (HostUse host; host) host->popupMenu(popup);
  return 1;
}

namespace {

// Searches depth first. A separator's id never matches, while an item that opens a submenu can
// match by its own id as well as through its entries.
bool HoldsItem(const MenuItemTemplate* items, size_t count, ULONG id) {
  for (size_t i = 0; i < count; ++i) {
    if (!(items[i].style & MIS_SEPARATOR) && items[i].id == id) return true;
    if (items[i].submenu && HoldsItem(items[i].submenu, items[i].submenuCount, id)) return true;
  }
  return false;
}

}  // namespace

BOOL WinSetMenuItemText(HWND menu, ULONG id, const char* text) {
  HostWindow described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(menu);
    if (!record || !record->menuTemplate ||
        !HoldsItem(record->menuTemplate->items, record->menuTemplate->count, id)) {
      SetLastError(WINERR_INVALID_PARAMETER);
      return 0;
    }
    if (text) {
      record->itemTexts[id] = std::string(text);
    } else {
      // An entry without text is stored, not erased, so the record remembers that the item was
      // taken out.
      record->itemTexts[id] = std::nullopt;
    }
    described = Describe(*record);
  }
  if (HostUse host; host) host->windowChanged(described);
  return 1;
}
