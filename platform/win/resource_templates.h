// The records of the program's resources (menus, accelerators, dialog templates, strings, help
// tables, icons) and their registration. Resources are data: a resource library fills tables
// of these records and registers them once before the windows are made; the services look
// them up by id when a window, dialog or menu is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "platform/win/win_types.h"

// Menu item styles and attributes.
constexpr ULONG MIS_TEXT = 0x0001;
constexpr ULONG MIS_SUBMENU = 0x0002;
constexpr ULONG MIS_SEPARATOR = 0x0004;

struct MenuItemTemplate {
  ULONG id = 0;
  const char* text = "";  // "~" marks the mnemonic
  ULONG style = MIS_TEXT;
  const MenuItemTemplate* submenu = nullptr;
  size_t submenuCount = 0;
};

struct MenuTemplate {
  ULONG id = 0;
  const MenuItemTemplate* items = nullptr;
  size_t count = 0;
};

// Accelerator entry flags.
constexpr ULONG AF_VIRTUALKEY = 0x0001;

struct AcceleratorTemplate {
  ULONG flags = AF_VIRTUALKEY;
  ULONG key = 0;  // VK_* for AF_VIRTUALKEY
  ULONG command = 0;
};

struct AcceleratorTableTemplate {
  ULONG id = 0;
  const AcceleratorTemplate* entries = nullptr;
  size_t count = 0;
};

enum class DialogControl { staticText, staticIcon, entryField, pushButton };

// Control styles.
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG SS_ICON = 0x0002;
constexpr ULONG DT_LEFT = 0x0010;
constexpr ULONG DT_CENTER = 0x0020;
constexpr ULONG DT_RIGHT = 0x0040;
constexpr ULONG DT_VCENTER = 0x0080;
constexpr ULONG ES_MARGIN = 0x0100;
constexpr ULONG ES_AUTOSCROLL = 0x0200;
constexpr ULONG BS_PUSHBUTTON = 0x0400;
constexpr ULONG BS_DEFAULT = 0x0800;

// Dialog frame styles.
constexpr ULONG FS_DLGBORDER = 0x0001;
constexpr ULONG FS_BORDER = 0x0002;
constexpr ULONG FS_TITLEBAR = 0x0004;
constexpr ULONG FS_SYSMENU = 0x0008;

// Ids used where a control has none.
constexpr ULONG DID_STATIC = 0xFFFF;

// A control; position and size in dialog units relative to the dialog's lower-left corner.
struct DialogItemTemplate {
  DialogControl control = DialogControl::staticText;
  ULONG id = DID_STATIC;
  const char* text = "";
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = WS_VISIBLE;
  ULONG iconId = 0;  // static icons: the icon resource
};

// A dialog; position and size in dialog units relative to its parent. Dialog units are
// converted with the font's metrics: a unit is a quarter of the average character width
// across and an eighth of the character height up.
struct DialogTemplate {
  ULONG id = 0;
  const char* title = "";
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG style = 0;       // WS_*
  ULONG frameStyle = 0;  // FS_*
  const char* font = nullptr;  // such as "8.Helv"; null for the default dialog font
  const DialogItemTemplate* items = nullptr;
  size_t count = 0;
};

struct StringTemplate {
  ULONG id = 0;
  const char* text = "";
};

// Help tables: each entry maps a window id to a subtable of help ids, with the panels shown
// for extended help and keys help of that window.
struct HelpSubtableTemplate {
  ULONG id = 0;
  const ULONG* helpIds = nullptr;
  size_t count = 0;
};

struct HelpTableEntry {
  ULONG windowId = 0;
  ULONG subtableId = 0;
  ULONG extendedHelpPanel = 0;
  ULONG keysHelpPanel = 0;
};

struct HelpTableTemplate {
  ULONG id = 0;
  const HelpTableEntry* entries = nullptr;
  size_t count = 0;
};

// An icon: 0x00RRGGBB pixels, bottom row first; pixels equal to transparent are not drawn.
struct IconTemplate {
  ULONG id = 0;
  int32_t width = 0;
  int32_t height = 0;
  const uint32_t* pixels = nullptr;
  uint32_t transparent = 0xFF000000u;  // no pixel matches unless set
};

// Everything one resource library provides. Arrays with their counts.
struct ResourceTable {
  const MenuTemplate* menus = nullptr;
  size_t menuCount = 0;
  const AcceleratorTableTemplate* acceleratorTables = nullptr;
  size_t acceleratorTableCount = 0;
  const DialogTemplate* dialogs = nullptr;
  size_t dialogCount = 0;
  const StringTemplate* strings = nullptr;
  size_t stringCount = 0;
  const HelpTableTemplate* helpTables = nullptr;
  size_t helpTableCount = 0;
  const HelpSubtableTemplate* helpSubtables = nullptr;
  size_t helpSubtableCount = 0;
  const IconTemplate* icons = nullptr;
  size_t iconCount = 0;
};

// Registers the tables of a module (0: the program's own). The table must outlive every use;
// registering a module again replaces its table.
[[nodiscard]] BOOL WinRegisterResources(HMODULE module, const ResourceTable* table);

// Look-ups by module and id; null when there is no such resource.
const MenuTemplate* FindMenuTemplate(HMODULE module, ULONG id);
const AcceleratorTableTemplate* FindAcceleratorTable(HMODULE module, ULONG id);
const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id);
const StringTemplate* FindStringTemplate(HMODULE module, ULONG id);
const HelpTableTemplate* FindHelpTable(HMODULE module, ULONG id);
const HelpSubtableTemplate* FindHelpSubtable(HMODULE module, ULONG id);
const IconTemplate* FindIconTemplate(HMODULE module, ULONG id);

// Copies string id into buffer (at most length - 1 characters and a zero); returns the
// characters copied, 0 when there is no such string or no room.
LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG length, char* buffer);
