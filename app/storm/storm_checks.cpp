/*
 * Checks that the render window, the renderer's last picture and the tool store agree once drawing
 * has come to rest. A check waits for the drawing side to fall idle, captures all three between
 * two render cycles and compares the copies afterwards, outside the cycle lock. What does not
 * match is reported through context.fail, and the tallies in the context count the checks that got
 * through.
 */
#include "app/storm/storm_checks.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "app/drawing_thread.h"
#include "app/picture_readback.h"
#include "app/program_windows.h"
#include "app/storm/storm_player.h"
#include "geom/view_lock.h"
#include "shell/redraw_requests.h"
#include "tools/tool_stack.h"

namespace {

using std::chrono::milliseconds;

// What the render window and the renderer hold at one moment.
struct StillView {
  PixelPicture window;
  PixelPicture picture;
  ToolStoreState store;
};

// Carries the target to CaptureLocked, which takes no argument. It is set only while Capture runs,
// so captures must not overlap.
StillView* Capturing = nullptr;

void CaptureLocked() {
  Capturing->window = ReadWindowPixels(RenderWindow());
  // The window is read first because its size sets the area asked of the picture.
  Capturing->picture = ReadRenderedPicture(Capturing->window.width, Capturing->window.height);
  Capturing->store = ReadToolStore();
}

// Taken with the cycle lock held, so that no render cycle runs while the pixels are read.
bool Capture(StormContext& context, StillView* view) {
  Capturing = view;
  const bool taken = RunBetweenCycles(CaptureLocked);
  Capturing = nullptr;
  return taken || context.fail("the render cycles had stopped");
}

// Idle alone could be the state before a requested pass has begun, so the pass count must also
// have risen. With passesAbove 7, an idle drawing side at 7 passes keeps waiting and one at 8 is
// accepted; with 0, one pass must have been drawn at all.
bool WaitForIdle(StormContext& context, uint64_t passesAbove) {
  const auto start = std::chrono::steady_clock::now();
  const bool idle = WaitUntil(
      [passesAbove] { return ReadDrawingRecord().passes > passesAbove && DrawingIsIdle(); },
      StormLimit);
  if (!idle) {
    return context.fail("the drawing side did not fall idle within " +
                        std::to_string(StormLimit.count()) + " s");
  }
  const int64_t took =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (took > context.tally.longestStillMs) context.tally.longestStillMs = took;
  NoteStormBeat();
  return true;
}

// Serves the event first; when that fails there is no wait.
bool WaitForIdle(StormContext& context) { return ServeEvent(context) && WaitForIdle(context, 0); }

std::string Described(const char* what, const PixelPicture& actual, const PixelPicture& expected,
                      const PictureDifference& difference) {
  char text[400];
  const DrawingRecord record = ReadDrawingRecord();
  std::snprintf(text, sizeof text,
                "%s: %lld of %d x %d pixels differ (%d x %d expected), the first at (%d, %d): "
                "%06x instead of %06x; the last pass had flags %#x%s",
                what, static_cast<long long>(difference.count), actual.width, actual.height,
                expected.width, expected.height, difference.x, difference.y, difference.actual,
                difference.expected, record.lastPassFlags,
                record.lastPassQuarter ? " and drew the quarter level" : "");
  return text;
}

bool Same(StormContext& context, const char* what, const PixelPicture& actual,
          const PixelPicture& expected) {
  const PictureDifference difference = ComparePictures(actual, expected);
  // The sizes are tested besides the pixel count, so pictures of different size fail even with no
  // differing pixel counted.
  if (difference.count == 0 && actual.width == expected.width && actual.height == expected.height) {
    return true;
  }
  return context.fail(Described(what, actual, expected, difference));
}

}  // namespace

// Takes kind, count and bytes under one hold of the view lock, so that they belong together.
// drawCount stays 0 unless a tool is active and the store holds an object, since only then is
// there one to ask.
ToolStoreState ReadToolStore() {
  std::lock_guard<std::mutex> guard(ViewLock());
  ToolStoreState state{TheToolStack.activeHeader.kind, 0, TheToolStack.count, TheToolStack.used};
  if (state.kind != 0 && state.count > 0) state.drawCount = ActiveTool(TheToolStack)->drawCount;
  return state;
}

// Without an active tool the store must be wholly empty; with one it must hold exactly one object
// whose bytes are above 0 and below ToolStorageBytes. Kind 0 with one object left behind fails,
// and so does an active kind with two.
bool CheckToolStore(StormContext& context, const ToolStoreState& store) {
  const bool empty = store.count == 0 && store.used == 0;
  const bool holdsOne = store.count == 1 && store.used > 0 && store.used < ToolStorageBytes;
  if (store.kind == 0 ? empty : holdsOne) return true;
  char text[160];
  std::snprintf(text, sizeof text,
                "the tool store holds %d objects in %d bytes with tool kind %d active", store.count,
                store.used, store.kind);
  return context.fail(text);
}

// Feedback is drawn on the window and not in the renderer's picture, so a pixel that differs after
// the end is a leftover. The end is tallied before the comparison, even when a newly started tool
// makes that comparison pointless.
bool CheckToolEnded(StormContext& context) {
  if (!CheckToolStore(context, ReadToolStore()) || !WaitForIdle(context)) return false;
  StillView view;
  if (!Capture(context, &view)) return false;
  ++context.tally.toolEnds;
  // Another tool may have started since, by the click that followed; its feedback belongs.
  if (view.store.kind != 0) return true;
  return Same(context, "feedback left on the render window after the tool ended", view.window,
              view.picture);
}

bool CheckStill(StormContext& context) {
  if (!WaitForIdle(context)) return false;
  StillView still;
  if (!Capture(context, &still)) return false;
  // An active tool may have feedback on the window, so the two are held against each other only
  // without one.
  if (still.store.kind == 0 && !Same(context, "the render window shows other than the last picture",
                                     still.window, still.picture)) {
    return false;
  }
  // First new buffers over the shade tables in use (what the view shows, its projection and
  // its presentation), then new shade tables too (what the light, the brightness and the
  // objects' turn make of it).
  struct Fresh {
    uint32_t bits;
    const char* picture;
    const char* window;
  };
  static constexpr Fresh Passes[] = {
      {RF_RENDER | RF_FULL_DETAIL,
       "a fresh pass with new buffers over the same view and light drew another picture",
       "the render window after a fresh pass with new buffers differs from the still one"},
      {RF_RENDER | RF_RESHADE | RF_FULL_DETAIL,
       "a fresh pass with new shade tables for the same view and light drew another picture",
       "the render window after a fresh pass with new shade tables differs from the still one"},
  };
  // A tool whose feedback was never drawn (one just started) draws it over the first fresh
  // frame: from then on the window must stay as that frame left it.
  PixelPicture window = still.window;
  const bool windowSettled = still.store.kind == 0 || still.store.drawCount > 0;
  for (const Fresh& pass : Passes) {
    // Read before the request, so that a pass finishing at once is still counted as above it.
    const uint64_t passes = ReadDrawingRecord().passes;
    RequestRedraw(pass.bits);
    if (!WaitForIdle(context, passes)) return false;
    StillView fresh;
    if (!Capture(context, &fresh)) return false;
    if (!Same(context, pass.picture, fresh.picture, still.picture)) return false;
    // Each picture is held against the first still one, but each window against the one before it.
    // For a tool with drawCount 0 the first round skips the window, and the second compares with
    // what the first round left.
    if ((windowSettled || &pass != Passes) && !Same(context, pass.window, fresh.window, window)) {
      return false;
    }
    window = std::move(fresh.window);
  }
  ++context.tally.stills;
  return true;
}
