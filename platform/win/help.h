// The help manager stand-in: a help instance reads a help library (a text file) and shows its
// panels through the host when it receives the help messages.
//
// Library format: lines; "#" starts a comment line; a line ".panel <id> <title>" starts a panel
// whose text is every following line up to the next panel. Panel ids are the help ids.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
constexpr ULONG CMIC_SHOW_PANEL_ID = 1;

// Help table given as a resource id: high word 0xFFFF, low word the id.
constexpr ULONG HelpTableResource(ULONG id) { return 0xFFFF0000u | (id & 0xFFFF); }

struct HELPINIT {
  ULONG size;  // filled by the caller; must not be 0
  ULONG returnCode;
  const char* tutorialName;
  ULONG helpTable;  // HelpTableResource(id)
  HMODULE helpTableModule;
  HMODULE actionBarModule;
  ULONG actionBarId;
  ULONG acceleratorId;
  const char* helpWindowTitle;
  ULONG showPanelId;          // CMIC_SHOW_PANEL_ID or CMIC_HIDE_PANEL_ID
  const char* libraryNames;   // file names separated by blanks, relative to the current
                              // directory; the whole text is one name when it names a library
};

// returnCode values.
constexpr ULONG HMERR_NONE = 0;
constexpr ULONG HMERR_LIBRARY_NOT_FOUND = 1;
constexpr ULONG HMERR_HELP_TABLE_NOT_FOUND = 2;
constexpr ULONG HMERR_INVALID_INIT = 3;

// Creates a help instance. When the library cannot be read, or the help table does not exist,
// there is no instance: the result is null and returnCode says why.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* init);
// Associates the instance with a frame (null instance: dissociates the frame).
BOOL WinAssociateHelpInstance(HWND help, HWND frame);
BOOL WinDestroyHelpInstance(HWND help);
