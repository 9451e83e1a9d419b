// The short-lived workers that build the scene while the windows are already up.
#pragma once

#include <cstdint>

// Stack of the start-up worker and of the drawing thread.
constexpr uint32_t WorkerStackSize = 320000;

// The start-up angles of the view, in degrees: (15, -15, 0) unless the session says otherwise.
extern float StartupViewAngles[3];

// Thread procedure: shows "Please wait..." while the start-up scene is built, composes the
// start-up view on the render window, draws the first frame, starts the clock's timer with the
// window thread's anchor block and asks for a full redraw; then it ends.
void StartupWorker(void*);

// Starts a worker that builds the start-up scene again, between render cycles, so that no
// pass reads the objects while they are rebuilt. Returns at once; false when no thread could
// be started.
[[nodiscard]] bool StartSceneRebuild();
