// The requests to end the process that come from outside it: SIGTERM, SIGINT (Ctrl+C) and
// SIGHUP (the terminal went away). No handler runs in signal context: the three signals are
// blocked and a thread of their own takes them, so that what they cause is ordinary code.
#pragma once

// Blocks the three signals for the calling thread and for every thread it starts from now
// on. Call it first in main, before any thread exists: a thread started earlier would still
// take them with their default action, ending the process at once.
void BlockEndSignals();

// True when the calling thread has all three blocked, so that WatchEndSignals can take them.
bool EndSignalsBlocked();

// Starts the thread that waits for the signals; for each one that arrives, procedure runs on
// that thread with the signal's number. False, starting nothing, when the calling thread does
// not block them all or the thread cannot be started. Once per process.
bool WatchEndSignals(void (*procedure)(int signal));
