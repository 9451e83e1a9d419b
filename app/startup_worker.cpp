/*
 * Builds the start-up scene on short-lived threads. Both thread procedures have the same frame:
 * WorkerBegins, an anchor block and message queue of their own, the scene work handed to the
 * drawing side's cycle functions, then the teardown in reverse order and WorkerEnded.
 */
#include "app/startup_worker.h"

#include "app/drawing_thread.h"
#include "app/model_loading.h"
#include "app/program_windows.h"
#include "app/window_views.h"
#include "platform/dos/threads.h"
#include "platform/win/win.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"

float StartupViewAngles[3] = {15.0f, -15.0f, 0.0f};

namespace {


constexpr ULONG ClockTimer = 1;
constexpr ULONG ClockPeriod = 1000;

void RebuildWorker(void*) {
  // A refused worker leaves without WorkerEnded, which pairs only with a begin that succeeded.
  if (!WorkerBegins()) return;
  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);
  MaskFloatingPointUnderflow();
  RunBetweenCycles([] { BuildStartupScene(); });
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
  WorkerEnded();
}

}  // namespace

void StartupWorker(void*) {
  if (!WorkerBegins()) return;
  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);
  MaskFloatingPointUnderflow();
  SetStatusText(nullptr, "Please wait...", 0);
  HWND window = RenderWindow();
  RunFirstCycle(
      [] {
        BuildStartupScene();
        SetStatusText(nullptr, "", 0);
        // The render window is gone only when the program is ending: no view is shown then.
        static_cast<void>(ComposeView(RenderWindow(), StartupViewAngles));
        LoadStartupModel();
      },
      window);
  // Uses the program's anchor block, as this worker's own is terminated below while the timer has
  // to go on.
  WinStartTimer(TheProgram.anchor, window, ClockTimer, ClockPeriod);
  RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
  WorkerEnded();
}

bool StartSceneRebuild() { return BeginThread(RebuildWorker, WorkerStackSize, nullptr) > 0; }
