// Message boxes and alarms.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Buttons (one of them), icons and modality.
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_YESNO = 0x0002;
constexpr ULONG MB_YESNOCANCEL = 0x0003;
constexpr ULONG MB_BUTTONS = 0x000F;  // mask of the button choice
constexpr ULONG MB_ICONASTERISK = 0x0010;
constexpr ULONG MB_ICONQUESTION = 0x0020;
constexpr ULONG MB_ICONEXCLAMATION = 0x0040;
constexpr ULONG MB_ICONHAND = 0x0080;
constexpr ULONG MB_APPLMODAL = 0x0000;
constexpr ULONG MB_SYSTEMMODAL = 0x0100;

// Answers.
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_YES = 3;
constexpr ULONG MBID_NO = 4;
constexpr ULONG MBID_ERROR = 0xFFFF;

// Alarm kinds.
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;

// Shows a box and waits for the answer; any thread. While it waits, the thread's messages
// keep flowing as in a modal loop (posted messages and timers dispatched, sends served), and a
// WM_QUIT ends the box with MBID_ERROR and is posted again for the caller's loop. Null texts
// count as empty. MBID_ERROR for an unknown parent or owner, a button choice other than the
// four above, or no host (also when the host is removed while the box is open).
ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                    ULONG style);
// Sounds an alarm of the kind; false for an unknown kind.
BOOL WinAlarm(HWND desktop, ULONG kind);
