// Types, pseudo-handles, message ids and error codes of the window services.
#pragma once

#include <cstdint>

#include "platform/types.h"

using ERRORID = ULONG;
using HMODULE = ULONG;  // 0: the program's own resources
using HRGN = struct RegionRecord*;
using HSWITCH = ULONG;

// Pseudo-handles: resolved by the services, never dereferenced.
inline const HWND HWND_DESKTOP = reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
inline const HWND HWND_TOP = reinterpret_cast<HWND>(static_cast<uintptr_t>(2));
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<uintptr_t>(3));

// A message taken from a queue.
struct QMSG {
  HWND window;
  ULONG message;
  MPARAM param1;
  MPARAM param2;
  ULONG time;      // WinGetCurrentTime when it was queued
  POINTL pointer;  // pointer position (desktop) when it was queued
};

// Packing of two 16-bit values into a message parameter, as the mouse and size messages use.
constexpr MPARAM MPFROM2SHORT(int32_t low, int32_t high) {
  return static_cast<MPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr SHORT SHORT1FROMMP(MPARAM value) { return static_cast<SHORT>(value & 0xFFFF); }
constexpr SHORT SHORT2FROMMP(MPARAM value) { return static_cast<SHORT>((value >> 16) & 0xFFFF); }

// Messages.
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;          // param1: creation data; return non-zero to refuse
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_SIZE = 0x0003;            // param1: old cx, cy; param2: new cx, cy (MPFROM2SHORT)
constexpr ULONG WM_PAINT = 0x0004;
constexpr ULONG WM_CLOSE = 0x0005;
constexpr ULONG WM_QUIT = 0x0006;
constexpr ULONG WM_COMMAND = 0x0007;         // param1: command id; param2: CMDSRC_* source
constexpr ULONG WM_TIMER = 0x0008;           // param1: timer id
// Pointer messages: param1 x, y in window coordinates; param2 the keyboard state (KC_*) in
// the high 16 bits. A press and release of button 1 on one window make WM_BUTTON1CLICK; a
// second press soon after and near makes WM_BUTTON1DBLCLK. Button 2 and the context-menu key
// make WM_CONTEXTMENU (param2's low 16 bits: 1 from the keyboard).
constexpr ULONG WM_MOUSEMOVE = 0x0010;
constexpr ULONG WM_BUTTON1CLICK = 0x0011;
constexpr ULONG WM_BUTTON1DBLCLK = 0x0012;
constexpr ULONG WM_CONTEXTMENU = 0x0013;
// The mouse wheel turned over the window: param1 the pointer's x, y; param2 the turn in its
// low 16 bits (signed, 120 a notch away from the person) and the keyboard state in the high 16.
constexpr ULONG WM_MOUSEWHEEL = 0x0014;
constexpr ULONG WM_INITDLG = 0x0020;         // param2: the creation parameters
constexpr ULONG WM_REALIZEPALETTE = 0x0021;
constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0022; // param1: SWP* about to be applied, may be changed
constexpr ULONG WM_CHAR = 0x0023;            // param1: virtual key with no accelerator
constexpr ULONG WM_USER = 0x1000;            // first id free for programs

// Help messages, served by a help instance.
constexpr ULONG HM_HELP_INDEX = 0x0300;
constexpr ULONG HM_EXT_HELP = 0x0301;
constexpr ULONG HM_DISPLAY_HELP = 0x0302;  // param1: panel id, 0 for the library's first panel
constexpr ULONG HM_KEYS_HELP = 0x0303;

// Sources of WM_COMMAND (param2).
constexpr ULONG CMDSRC_PUSHBUTTON = 1;
constexpr ULONG CMDSRC_MENU = 2;
constexpr ULONG CMDSRC_ACCELERATOR = 3;
constexpr ULONG CMDSRC_OTHER = 4;

// Window styles.
constexpr ULONG WS_VISIBLE = 0x80000000u;
constexpr ULONG WS_DISABLED = 0x40000000u;
constexpr ULONG WS_TABSTOP = 0x20000000u;
constexpr ULONG WS_GROUP = 0x10000000u;

// Class styles.
constexpr ULONG CS_SIZEREDRAW = 0x0001;  // the whole window is invalidated when its size changes

// Virtual keys.
constexpr ULONG VK_F1 = 0x20;
constexpr ULONG VK_F2 = 0x21;
constexpr ULONG VK_F3 = 0x22;
constexpr ULONG VK_F4 = 0x23;
constexpr ULONG VK_ENTER = 0x10;
constexpr ULONG VK_ESC = 0x11;
constexpr ULONG VK_CONTEXTMENU = 0x12;
// A letter with the control key: VK_CTRL_A for Ctrl+A up to VK_CTRL_A + 25 for Ctrl+Z.
constexpr ULONG VK_CTRL_A = 0x40;
constexpr ULONG VK_CTRL_O = VK_CTRL_A + ('O' - 'A');

// Keyboard state in pointer messages.
constexpr ULONG KC_SHIFT = 0x0001;
constexpr ULONG KC_CTRL = 0x0002;
constexpr ULONG KC_ALT = 0x0004;

// Error codes of WinGetLastError.
constexpr ERRORID WINERR_NONE = 0;
constexpr ERRORID WINERR_INVALID_WINDOW = 0x1001;
constexpr ERRORID WINERR_INVALID_ANCHOR = 0x1002;
constexpr ERRORID WINERR_INVALID_QUEUE = 0x1003;
constexpr ERRORID WINERR_INVALID_PARAMETER = 0x1004;
constexpr ERRORID WINERR_NO_MESSAGE_QUEUE = 0x1005;
constexpr ERRORID WINERR_QUEUE_ALREADY_EXISTS = 0x1006;
constexpr ERRORID WINERR_RESOURCE_NOT_FOUND = 0x1007;
constexpr ERRORID WINERR_CLASS_NOT_REGISTERED = 0x1008;
constexpr ERRORID WINERR_QUEUE_FULL = 0x1009;
constexpr ERRORID WINERR_NOT_OWNER_THREAD = 0x100A;
constexpr ERRORID WINERR_CREATION_REFUSED = 0x100B;
constexpr ERRORID WINERR_HELP_LIBRARY_NOT_FOUND = 0x100C;
constexpr ERRORID WINERR_TIMER_NOT_FOUND = 0x100D;
constexpr ERRORID WINERR_INVALID_PRESENTATION_SPACE = 0x100E;
constexpr ERRORID WINERR_ITEM_NOT_FOUND = 0x100F;
constexpr ERRORID WINERR_GRAPHICS_FAILED = 0x1010;
constexpr ERRORID WINERR_NO_HOST = 0x1011;
