// Anchor blocks, message queues, the last error, the clock and the host the services use.
#pragma once

#include "platform/types.h"
#include "platform/win/win_types.h"

class Host;

// Gives the calling thread its anchor block (the same one again on a second call).
// options must be 0. Null on failure.
HAB WinInitialize(ULONG options);
// Releases the calling thread's anchor block; its message queue must be gone.
BOOL WinTerminate(HAB hab);

// Creates the calling thread's message queue; hab must be that thread's anchor block.
// size is the most posted messages it holds (0 or less: a default of 64). The first queue that
// exists is the host thread's: its waits run the host's event processing. Null on failure.
HMQ WinCreateMsgQueue(HAB hab, LONG size);
// Destroys the calling thread's queue: pending posted messages are dropped, messages sent to
// it complete with result 0, its windows stay but receive nothing more.
BOOL WinDestroyMsgQueue(HMQ hmq);

// The calling thread's last error, which is then reset to WINERR_NONE.
ERRORID WinGetLastError(HAB hab);

// Milliseconds on the host's clock (real elapsed time plus whatever a test advanced).
// hab may be null.
ULONG WinGetCurrentTime(HAB hab);

// Installs the host that shows the windows; null restores the default headless host.
// Call it before the first window or queue exists.
void WinSetHost(Host* host);
