// Sending, posting, getting and dispatching messages.
//
// Send rule: a message sent to a window of the calling thread runs its procedure at once; one
// sent to a window of another thread is delivered on that thread the next time it gets or
// waits for a message, and the sender waits for the result while still serving messages sent
// to itself (so two threads sending to each other do not deadlock).
// Post rule: any thread may post; the message waits in the owner's queue. WinGetMsg returns
// posted messages first, then due timers, then paint requests.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

MRESULT WinSendMsg(HWND window, ULONG message, MPARAM param1, MPARAM param2);
// Posting to a null window posts to the calling thread's queue. Fails when the queue is full
// (WM_QUIT is always accepted).
BOOL WinPostMsg(HWND window, ULONG message, MPARAM param1, MPARAM param2);
// Waits for the next message of the calling thread; false for WM_QUIT (and on failure).
// window, first and last filter (0 and 0: everything; window: it and its descendants).
BOOL WinGetMsg(HAB hab, QMSG* message, HWND window, ULONG first, ULONG last);
constexpr ULONG PM_REMOVE = 1;
constexpr ULONG PM_NOREMOVE = 0;
// Like WinGetMsg without waiting: true when a message was there.
BOOL WinPeekMsg(HAB hab, QMSG* message, HWND window, ULONG first, ULONG last, ULONG options);
MRESULT WinDispatchMsg(HAB hab, const QMSG* message);

// Default processing: WM_PAINT validates the window, WM_CLOSE posts WM_QUIT; the rest gives 0.
MRESULT WinDefWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);

// Requests a mutex semaphore, or waits for an event semaphore to be posted, while still
// serving messages sent to the calling thread (and, on the host thread, the host's events).
// The results are those of DosRequestMutexSem and DosWaitEventSem.
APIRET WinRequestMutexSem(HMTX mutex, ULONG timeout);
APIRET WinWaitEventSem(HEV event, ULONG timeout);
