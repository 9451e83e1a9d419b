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
// size is the most posted messages it holds (0 or less: a default of 64). The queue of the
// host thread is the one whose waits run the host's event processing. Null on failure;
// WINERR_NO_HOST when no host is installed.
HMQ WinCreateMsgQueue(HAB hab, LONG size);
// Destroys the calling thread's queue: pending posted messages are dropped, messages sent to
// it complete with result 0, its windows stay but receive nothing more.
BOOL WinDestroyMsgQueue(HMQ hmq);

// The calling thread's last error, which is then reset to WINERR_NONE.
ERRORID WinGetLastError(HAB hab);

// Milliseconds on the host's clock (real elapsed time plus whatever a test advanced); 0 when
// no host is installed. hab may be null.
ULONG WinGetCurrentTime(HAB hab);

// Installs the host that shows the windows, on the thread that becomes the host thread (the
// window thread): its waits run the host's event processing. Nothing works without a host:
// message queues cannot be made. Install it before the first queue; installing the same host
// again on the same thread changes nothing.
// Null removes the host: calls into it on other threads end first, none starts afterwards
// (windows, drawing and posting go on without being shown), and open message boxes end with
// MBID_ERROR. Remove it before the host object goes away.
void WinSetHost(Host* host);
