// The window procedures of the application: the main client window (class "QuorbFrame"), the
// render window (class "Quorb") and the handler both fall back on.
#pragma once

#include "platform/types.h"

inline constexpr const char* MainClientClass = "QuorbFrame";
inline constexpr const char* RenderWindowClass = "Quorb";

// Lays out the inner frame with the render window and the status line, and runs the commands
// it keeps for itself (F3, rebuilding the scene); the rest goes to CommonWindowProc.
MRESULT MainClientProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);
// The render window's presentation space, the close question, the palette and the menu
// commands of the views, the light, the dialogs and help.
MRESULT CommonWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);
// Paint requests, the clock, and the pointer and tool commands handed to the mouse tools.
MRESULT RenderWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);

// "Are you sure you want to quit?": true for the answer Yes.
bool ConfirmQuit();
