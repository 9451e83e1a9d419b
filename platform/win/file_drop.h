// Files that a person drops on a window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "platform/win/win_types.h"

// Posted to the window a file was dropped on (for a frame, to its client window); param1 is the
// drop's ticket, which WinQueryDroppedFile reads the path with.
constexpr ULONG WM_DROPFILE = 0x0030;

// Copies the path of the drop into buffer (length bytes with the ending zero) and forgets the
// drop. Returns the path's length, or 0 for an unknown ticket or a path that does not fit.
LONG WinQueryDroppedFile(MPARAM ticket, LONG length, char* buffer);

// Keeps the dropped path and returns the ticket of the drop (never 0). For the host input.
uint64_t KeepDroppedFile(const std::string& path);
