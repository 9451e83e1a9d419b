// Standard windows: a frame with its frame controls (title bar, menu, borders, scroll bars)
// and a client window inside it. The frame passes menu and accelerator commands, WM_CLOSE and
// the keys that reach it as WM_CHAR on to its client.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Frame creation flags.
constexpr ULONG FCF_TITLEBAR = 0x0001;
constexpr ULONG FCF_SYSMENU = 0x0002;
constexpr ULONG FCF_MENU = 0x0004;
constexpr ULONG FCF_SIZEBORDER = 0x0008;
constexpr ULONG FCF_MINBUTTON = 0x0010;
constexpr ULONG FCF_MAXBUTTON = 0x0020;
constexpr ULONG FCF_VERTSCROLL = 0x0040;
constexpr ULONG FCF_HORZSCROLL = 0x0080;
constexpr ULONG FCF_DLGBORDER = 0x0100;
constexpr ULONG FCF_BORDER = 0x0200;
constexpr ULONG FCF_SHELLPOSITION = 0x0400;
constexpr ULONG FCF_TASKLIST = 0x0800;
constexpr ULONG FCF_NOBYTEALIGN = 0x1000;
constexpr ULONG FCF_ICON = 0x4000;
constexpr ULONG FCF_ACCELTABLE = 0x8000;

// Ids of a frame's children.
constexpr ULONG FID_CLIENT = 0x8001;
constexpr ULONG FID_MENU = 0x8002;

// Creates a frame (child of parent) with the frame controls of *createFlags (in the sizes of
// the installed host's metrics) and, when
// clientClass is given, a client of that registered class with clientStyle, which receives
// WM_CREATE during this call and WM_SIZE once the frame has its size. FCF_MENU, FCF_ICON and
// FCF_ACCELTABLE load resource resourceId of module; FCF_SHELLPOSITION places the frame in the
// middle three quarters of the screen. The frame's id is resourceId. WS_VISIBLE in frameStyle
// shows it. Returns the frame and stores the client (or null) in *client; null on failure.
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, const ULONG* createFlags,
                        const char* clientClass, const char* title, ULONG clientStyle,
                        HMODULE module, ULONG resourceId, HWND* client);

// Converts between a frame rectangle and its client rectangle: with frameToClient the
// rectangle shrinks by the frame controls, else it grows by them.
BOOL WinCalcFrameRect(HWND frame, RECTL* rect, BOOL frameToClient);
