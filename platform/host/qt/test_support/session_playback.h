// The desktop session's requests played through Qt as its session manager makes them, for the
// host's tests, which include no Qt header. host must be the Qt host; GUI thread.
#pragma once

#include "platform/host/host.h"

// The session manager asks the application to save (Qt's commitDataRequest and then
// saveStateRequest, as at a session's end). False when Qt has no session manager.
bool QtRequestSessionSave(Host& host);
// The session ends: the Quit event that Qt's session management sends the application.
void QtEndSession(Host& host);
