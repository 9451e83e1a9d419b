// The switch list: the shell's list of running programs and their windows.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

constexpr ULONG SWL_INVISIBLE = 0;
constexpr ULONG SWL_VISIBLE = 1;
constexpr ULONG SWL_NOTJUMPABLE = 0;
constexpr ULONG SWL_JUMPABLE = 1;
constexpr ULONG PROG_DEFAULT = 0;
constexpr ULONG PROG_PM = 3;

struct SWCNTRL {
  HWND window;
  HWND icon;
  ULONG program;
  ULONG processId;
  ULONG sessionId;
  ULONG visibility;  // SWL_VISIBLE or SWL_INVISIBLE
  ULONG jump;        // SWL_JUMPABLE or SWL_NOTJUMPABLE
  char title[64];
  ULONG programType;  // PROG_*
};

// Adds an entry for a live window; 0 on failure, else the entry's handle.
HSWITCH WinAddSwitchEntry(const SWCNTRL* entry);
// Copies the entry out; false for an unknown handle.
[[nodiscard]] BOOL WinQuerySwitchEntry(HSWITCH handle, SWCNTRL* entry);
