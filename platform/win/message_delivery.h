// Running a window's procedure, for the services' own files. Internal.
//
// The core (win_core.h) keeps the records and knows no procedure; calling one, with the
// default procedure for a window that has none, belongs to the message loop (message_loop.cpp).
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

// Calls the window's procedure on the calling thread (lock not held).
MRESULT CallProcedure(HWND window, ULONG message, MPARAM param1, MPARAM param2);
