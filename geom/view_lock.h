// The view lock: serialises every mouse-tool dispatch, every tool repaint, the drawing
// thread's adoption of TheViewState.requestedMatrix and every read or write of an object's
// model matrix, so that no thread ever sees a half-written matrix. Not recursive: code that
// holds it must not call an operation that takes it (ComposeView, SetStandardView).
#pragma once

#include <mutex>

std::mutex& ViewLock();
