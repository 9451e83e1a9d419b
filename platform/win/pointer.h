// The pointer position.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// The pointer position in desktop coordinates (desktop must be HWND_DESKTOP).
[[nodiscard]] BOOL WinQueryPointerPos(HWND desktop, POINTL* position);
