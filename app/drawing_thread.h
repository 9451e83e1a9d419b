// The drawing thread and the render cycle it shares with the start-up worker: every picture is
// drawn here, never on the window thread. Requests arrive as bits in RedrawFlags and a post of
// the redraw event (shell/redraw_requests.h).
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/types.h"

struct Renderer;
struct VoxelObject;

// Hands the render window's presentation space to the drawing side: every cycle draws on it.
// Window thread, before the drawing thread starts or once ParkRendering succeeded.
void UseRenderWindowPS(HPS ps);

// Makes the render window's surface the only copy of the picture: the 24-bit picture is then
// made only for a window that has no surface. Before the drawing thread starts.
void KeepPictureInWindowOnly();

// The renderer of the cycles: for reading back what it drew, only while no render cycle runs
// (the drawing side idle, or parked).
const Renderer& DrawingRenderer();

// Test seam: the renderer's request probe (render/projection/projection.h). Before the drawing
// thread starts.
void SetDrawingRequestProbe(void (*probe)(const VoxelObject& object, int32_t plane));

// One render cycle: re-blits for a bare paint request, else adopts the requested view and runs
// render passes until no request arrived during the last one. Returns 1 when there was
// nothing to do, 0 when at least one blit or pass was done. Cycles of different threads never
// overlap. Any thread with a message queue.
int RunRenderCycle(HWND window);

// Thread procedure: waits for the redraw event (250 ms the first time, then 100 ms after work
// and 1000 ms when idle) and runs a cycle after every wait. Never returns.
void DrawingThread(void*);

// Workers that build the scene (the start-up worker, a rebuild) count themselves in at their
// start and out at their end, so that the end of the program can wait for them. WorkerBegins
// is false once the end began: the worker must then stop at once, touching nothing.
bool WorkerBegins();
void WorkerEnded();

// Stops every cycle and worker for good before the program's static objects go away: no cycle
// starts afterwards, the running one is abandoned at its next plane, and workers stop before
// their next cycle. True when that was reached within the limit; false when a thread is held
// up elsewhere (a message box, say), in which case the caller must end the process without
// destroying anything. Window thread, once, at the end.
bool ParkRendering(std::chrono::milliseconds limit);

// What the drawing side has done so far, for whoever waits for a picture (quorb-snapshot, the
// tests, the benchmarks). Counters only grow.
struct DrawingRecord {
  uint64_t passes = 0;    // render passes run
  uint64_t reblits = 0;   // repaint-only cycles
  uint32_t lastPassFlags = 0;
  bool lastPassQuarter = false;  // the last pass drew the quarter level
  uint64_t quarterPasses = 0;    // passes that drew the quarter level
  bool startupFrameShown = false;  // the start-up worker's first frame of the scene is done
};
DrawingRecord ReadDrawingRecord();
// True when no cycle runs, no request, refinement or change of the render window's size is
// pending and every worker has ended.
bool DrawingIsIdle();
// The render window's rectangle at the last cycle that drew or re-blitted; all zero at start.
RECTL LastDrawnWindowRect();

// While held, every pass draws the quarter level and no refinement follows it: the picture a
// drag shows, kept still. quorb-snapshot uses it for its preview level.
void HoldQuarterLevel(bool held);

// Runs work while no render cycle is in progress and none can start (work holds the cycle
// lock), on the calling worker thread. Returns false, without running it, once the end began.
bool RunBetweenCycles(void (*work)());
// Runs prepare and then one render cycle of the window with no other cycle in between, so
// that no frame shows what prepare left half done (the start-up worker builds the scene and
// composes its view this way: the drawing thread never shows the new scene in the old view).
// Records the frame as the start-up frame. Worker threads only.
int RunFirstCycle(void (*prepare)(), HWND window);

// Waits until the start-up worker's first frame of the scene is shown; false when the limit
// ran out first.
bool WaitForStartupFrame(std::chrono::milliseconds limit);
