#include "app/drawing_thread.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/program_windows.h"
#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/dos/freed_memory.h"
#include "platform/dos/semaphores.h"
#include "platform/dos/threads.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/pass/pass_plan.h"
#include "render/pass/pass_presentation.h"
#include "render/pass/render_pass.h"
#include "render/pass/renderer.h"
#include "shell/redraw_requests.h"
#include "mouse_tools/mouse_dispatch.h"

namespace {

constexpr ULONG FirstWait = 250;
constexpr ULONG BusyWait = 100;
constexpr ULONG IdleWait = 1000;

// Never destroyed: parked threads wait on them while the program's static objects go away.
struct DrawingControl {
  std::mutex stateLock;  // guards the members below
  std::condition_variable changed;
  // One render cycle at a time, across threads: the cycle lock, held by whoever runs one
  // (and, from the end on, for good). Made of the state lock and its condition, so that the
  // end can wait for it with a limit.
  bool cycleTaken = false;
  bool parkRequested = false;
  bool cycleRunning = false;
  bool refineOwed = false;  // the refinement owed as the last cycle left it
  RECTL lastWindowRect{0, 0, 0, 0};  // the renderer's, as the last cycle left it
  int workersActive = 0;
  bool workerEverStarted = false;
  bool quarterHeld = false;
  DrawingRecord record;
  // The renderer of every cycle, whichever thread runs it: used under the cycle lock only.
  Renderer renderer;
};

DrawingControl& Control() {
  static auto* control = new DrawingControl;
  return *control;
}

bool ParkRequested() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  return Control().parkRequested;
}

// Set on the threads that count themselves in as workers.
thread_local bool ThreadIsWorker = false;

// A thread that reaches a cycle after the end began stays here for good; a worker counts
// itself out first, which is what the end waits for.
[[noreturn]] void ParkForever() {
  DrawingControl& control = Control();
  std::unique_lock<std::mutex> guard(control.stateLock);
  if (ThreadIsWorker) {
    ThreadIsWorker = false;
    --control.workersActive;
    control.changed.notify_all();
  }
  for (;;) control.changed.wait(guard);
}

LONG Extent(LONG low, LONG high) {
  const int64_t extent = int64_t{high} - low;
  return static_cast<LONG>(extent < 0 ? -extent : extent);
}

// Only the sizes count: a window moved at the same size measures 0.
int64_t SizeChange(const RECTL& last, const RECTL& now) {
  return std::llabs(int64_t{Extent(last.yBottom, last.yTop)} - Extent(now.yBottom, now.yTop)) +
         std::llabs(int64_t{Extent(last.xLeft, last.xRight)} - Extent(now.xLeft, now.xRight));
}

void NoteCycle(bool running) {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  Control().cycleRunning = running;
  Control().refineOwed = Control().renderer.refineOwed;
  Control().lastWindowRect = Control().renderer.lastWindowRect;
  Control().changed.notify_all();
}

void NoteReblit() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  ++Control().record.reblits;
  Control().changed.notify_all();
}

void NotePass(uint32_t flags, bool quarter) {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  DrawingRecord& record = Control().record;
  ++record.passes;
  record.lastPassFlags = flags;
  record.lastPassQuarter = quarter;
  if (quarter) ++record.quarterPasses;
  Control().changed.notify_all();
}

// Takes the cycle lock, or parks for good once the end began.
void TakeCycle() {
  DrawingControl& control = Control();
  {
    std::unique_lock<std::mutex> guard(control.stateLock);
    control.changed.wait(guard, [&] { return !control.cycleTaken || control.parkRequested; });
    if (!control.parkRequested) {
      control.cycleTaken = true;
      return;
    }
  }
  ParkForever();
}

void ReleaseCycle() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  Control().cycleTaken = false;
  Control().changed.notify_all();
}

// Holds the cycle lock for one scope.
struct CycleHold {
  CycleHold() { TakeCycle(); }
  ~CycleHold() { ReleaseCycle(); }
  CycleHold(const CycleHold&) = delete;
  CycleHold& operator=(const CycleHold&) = delete;
};

bool QuarterHeld() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  return Control().quarterHeld;
}

// The cycle proper, with the cycle lock held.
int CycleLocked(HWND window) {
  Renderer& renderer = Control().renderer;
  bool worked = false;
  for (;;) {
    if (ParkRequested()) return worked ? 0 : 1;
    RECTL rect;
    if (!WinQueryWindowRect(window, &rect)) return worked ? 0 : 1;
    const bool sizeChanged = SizeChange(renderer.lastWindowRect, rect) != 0;

    // The repaint test is made on what the exchange took; anything else goes back.
    const uint32_t taken = RedrawFlags.exchange(0);
    // Where the last picture cannot be shown again from what is kept, a pass draws it.
    if (taken == RF_REPAINT && !sizeChanged && PresentLastPicture(renderer)) {
      renderer.lastWindowRect = rect;
      RepaintTools(window, nullptr);
      NoteReblit();
      return 0;
    }
    RedrawFlags.fetch_or(taken);
    if (!sizeChanged && RedrawFlags.load() == 0 && !renderer.refineOwed) return worked ? 0 : 1;

    bool viewAdopted = false;
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      if (!MatEquals(TheViewState.requestedMatrix, TheViewState.viewMatrix)) {
        TheViewState.viewMatrix = TheViewState.requestedMatrix;
        viewAdopted = true;
      }
    }
    const PassPlan plan = PlanPass(PassInputs{RedrawFlags.exchange(0), viewAdopted, sizeChanged,
                                              QuarterHeld(), BufferStateFor(renderer, rect)});
    RenderPass(renderer, plan, TheViewState, rect);
    // A request during the pass may have made it give up its projection part-way: the pass
    // is owed again, even when what came is a bare repaint.
    const bool requestCame = RedrawFlags.load() != 0;
    NotePassEnd(renderer, plan, requestCame);
    if (!plan.keepBuffer && requestCame) RedrawFlags.fetch_or(RF_RENDER);
    worked = true;

    renderer.lastWindowRect = rect;
    RepaintTools(window, nullptr);
    NotePass(plan.flags, plan.quarter);
    if (RedrawFlags.load() == 0) return 0;
  }
}

}  // namespace

void UseRenderWindowPS(HPS ps) { SetRenderWindowPS(Control().renderer, ps); }

void KeepPictureInWindowOnly() { Control().renderer.surface.windowOnly = true; }

const Renderer& DrawingRenderer() { return Control().renderer; }

void SetDrawingRequestProbe(void (*probe)(const VoxelObject& object, int32_t plane)) {
  Control().renderer.requestProbe = probe;
}

int RunRenderCycle(HWND window) {
  CycleHold cycle;
  NoteCycle(true);
  const int result = CycleLocked(window);
  NoteCycle(false);
  return result;
}

void DrawingThread(void*) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  MaskFloatingPointUnderflow();
  // Without the event (its creation failed) the thread polls.
  HEV event = nullptr;
  if (DosOpenEventSem(RedrawEventName, &event) != NO_ERROR) event = nullptr;
  ULONG wait = FirstWait;
  for (;;) {
    // The outcome of the wait is not needed: a cycle follows in every case. Without the event
    // the thread still looks at the window on its polling interval.
    if (event) {
      DosWaitEventSem(event, wait);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    wait = RunRenderCycle(RenderWindow()) == 1 ? IdleWait : BusyWait;
    if (event) DosResetEventSem(event, nullptr);
  }
}

bool WorkerBegins() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  if (Control().parkRequested) return false;
  ThreadIsWorker = true;
  ++Control().workersActive;
  Control().workerEverStarted = true;
  Control().changed.notify_all();
  return true;
}

void WorkerEnded() {
  ThreadIsWorker = false;
  // A scene build or a model load frees megabytes of working memory by its end, which the
  // allocator would otherwise keep for good.
  ReturnFreedMemory();
  std::lock_guard<std::mutex> guard(Control().stateLock);
  --Control().workersActive;
  Control().changed.notify_all();
}

bool ParkRendering(std::chrono::milliseconds limit) {
  DrawingControl& control = Control();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A request makes a running pass give up at its next plane.
  RedrawFlags.fetch_or(RF_RENDER);
  {
    std::unique_lock<std::mutex> guard(control.stateLock);
    control.parkRequested = true;
    control.changed.notify_all();
    // A worker parks (and counts itself out) at its next cycle; one still building the scene
    // must finish that first, since the objects it fills are about to go. Then the cycle lock
    // is taken for good: no cycle ever starts again.
    if (!control.changed.wait_until(
            guard, deadline, [&] { return control.workersActive == 0 && !control.cycleTaken; })) {
      return false;
    }
    control.cycleTaken = true;
  }
  return true;
}

DrawingRecord ReadDrawingRecord() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  return Control().record;
}

bool DrawingIsIdle() {
  RECTL now{0, 0, 0, 0};
  const HWND window = RenderWindow();
  const bool sized = window && WinQueryWindowRect(window, &now);
  std::lock_guard<std::mutex> guard(Control().stateLock);
  const DrawingControl& control = Control();
  // A size the cycles have not drawn yet is work too, found at the next poll.
  return control.workerEverStarted && control.workersActive == 0 && !control.cycleRunning &&
         !control.refineOwed && RedrawFlags.load() == 0 &&
         (!sized || SizeChange(control.lastWindowRect, now) == 0);
}

RECTL LastDrawnWindowRect() {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  return Control().lastWindowRect;
}

void HoldQuarterLevel(bool held) {
  std::lock_guard<std::mutex> guard(Control().stateLock);
  Control().quarterHeld = held;
}

int RunFirstCycle(void (*prepare)(), HWND window) {
  CycleHold cycle;
  prepare();
  NoteCycle(true);
  const int result = CycleLocked(window);
  NoteCycle(false);
  std::lock_guard<std::mutex> guard(Control().stateLock);
  Control().record.startupFrameShown = true;
  Control().changed.notify_all();
  return result;
}

bool RunBetweenCycles(void (*work)()) {
  CycleHold cycle;
  if (ParkRequested()) return false;
  work();
  return true;
}

bool WaitForStartupFrame(std::chrono::milliseconds limit) {
  DrawingControl& control = Control();
  std::unique_lock<std::mutex> guard(control.stateLock);
  return control.changed.wait_for(guard, limit, [&] { return control.record.startupFrameShown; });
}
