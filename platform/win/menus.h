// Menus from templates: the menu bar of a frame and popup menus.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Popup options.
constexpr ULONG PU_POSITIONONITEM = 0x0001;
constexpr ULONG PU_KEYBOARD = 0x0002;
constexpr ULONG PU_MOUSEBUTTON1 = 0x0004;
constexpr ULONG PU_MOUSEBUTTON2 = 0x0008;

// Loads menu id of the module; commands chosen from it go to owner as WM_COMMAND
// (CMDSRC_MENU). Null when there is no such menu or owner.
HWND WinLoadMenu(HWND owner, HMODULE module, ULONG id);
// Shows the menu as a popup at (x, y) of parent; the chosen command goes to owner as
// WM_COMMAND. Returns at once. item (0: none) is the item to preselect.
BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, ULONG item,
                  ULONG options);

// Changes the text of item id (in any submenu) of a menu: a frame's menu bar (WinWindowFromID
// of the frame with FID_MENU) or a loaded menu. A null text leaves the item out of the menu
// until it gets a text again. False for a window that is no menu or an id it does not hold.
BOOL WinSetMenuItemText(HWND menu, ULONG id, const char* text);
