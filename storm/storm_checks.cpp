#include "storm/storm_checks.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/test_support/picture_readback.h"
#include "app/wait_until.h"
#include "geom/view_lock.h"
#include "mouse_tools/tool_stack.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "storm/storm_player.h"

namespace {

using std::chrono::milliseconds;

// One look at the render window and the renderer's picture, with no render cycle running.
struct Look {
  ToolStoreState store;
  PictureDifference windowOffPicture;
  std::vector<uint64_t> windowRows;
  const PixelPicture* earlier = nullptr;  // given: the picture is held against it
  PictureDifference pictureOffEarlier;
  bool keepPicture = false;  // set: a copy of the picture is taken
  PixelPicture picture;
};

Look* Looking = nullptr;

void LookLocked() {
  const HWND window = RenderWindow();
  Looking->store = ReadToolStore();
  Looking->windowOffPicture = CompareWindowWithPicture(DrawingRenderer(), window);
  Looking->windowRows = WindowRowDigests(window);
  if (Looking->earlier) {
    Looking->pictureOffEarlier = ComparePictureWith(DrawingRenderer(), *Looking->earlier);
  }
  // A window whose rectangle cannot be read keeps no picture.
  RECTL rect{0, 0, 0, 0};
  if (Looking->keepPicture && WinQueryWindowRect(window, &rect)) {
    Looking->picture = ReadRenderedPicture(DrawingRenderer(), rect.xRight - rect.xLeft,
                                           rect.yTop - rect.yBottom);
  }
}

// Taken with the cycle lock held, so that no render cycle runs while the pixels are read.
bool TakeLook(StormContext& context, Look* look) {
  Looking = look;
  const bool taken = RunBetweenCycles(LookLocked);
  Looking = nullptr;
  return taken || context.fail("the render cycles had stopped");
}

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

bool WaitForIdle(StormContext& context) { return ServeEvent(context) && WaitForIdle(context, 0); }

std::string Situation() {
  RECTL rect{0, 0, 0, 0};
  if (!WinQueryWindowRect(RenderWindow(), &rect)) return "the render window is gone";
  const DrawingRecord record = ReadDrawingRecord();
  char text[160];
  std::snprintf(text, sizeof text, "the render window is %d x %d, the last pass had flags %#x%s",
                static_cast<int>(rect.xRight - rect.xLeft),
                static_cast<int>(rect.yTop - rect.yBottom), record.lastPassFlags,
                record.lastPassQuarter ? " and drew the quarter level" : "");
  return text;
}

bool Same(StormContext& context, const char* what, const PictureDifference& difference) {
  if (difference.count == 0) return true;
  char text[400];
  std::snprintf(text, sizeof text,
                "%s: %lld pixels differ, the first at (%d, %d): %06x instead of %06x; %s", what,
                static_cast<long long>(difference.count), difference.x, difference.y,
                difference.actual, difference.expected, Situation().c_str());
  return context.fail(text);
}

bool SameRows(StormContext& context, const char* what, const std::vector<uint64_t>& actual,
              const std::vector<uint64_t>& expected) {
  if (actual == expected) return true;
  size_t row = 0;
  while (row < actual.size() && row < expected.size() && actual[row] == expected[row]) ++row;
  char text[400];
  std::snprintf(text, sizeof text,
                "%s: %zu rows instead of %zu, the first that differs is row %zu; %s", what,
                actual.size(), expected.size(), row, Situation().c_str());
  return context.fail(text);
}

}  // namespace

ToolStoreState ReadToolStore() {
  std::lock_guard<std::mutex> guard(ViewLock());
  ToolStoreState state{TheToolStack.activeHeader.kind, 0, TheToolStack.count, TheToolStack.used};
  if (state.kind != 0 && state.count > 0) state.drawCount = ActiveTool(TheToolStack)->drawCount;
  return state;
}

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

bool CheckToolEnded(StormContext& context) {
  if (!CheckToolStore(context, ReadToolStore()) || !WaitForIdle(context)) return false;
  Look look;
  if (!TakeLook(context, &look)) return false;
  ++context.tally.toolEnds;
  // Another tool may have started since, by the click that followed; its feedback belongs.
  if (look.store.kind != 0) return true;
  return Same(context, "feedback left on the render window after the tool ended",
              look.windowOffPicture);
}

bool CheckStill(StormContext& context) {
  if (!WaitForIdle(context)) return false;
  Look still;
  still.keepPicture = true;
  if (!TakeLook(context, &still)) return false;
  if (still.store.kind == 0 && !Same(context, "the render window shows other than the last picture",
                                     still.windowOffPicture)) {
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
  std::vector<uint64_t> rows = still.windowRows;
  const bool windowSettled = still.store.kind == 0 || still.store.drawCount > 0;
  for (const Fresh& pass : Passes) {
    const uint64_t passes = ReadDrawingRecord().passes;
    RequestRedraw(pass.bits);
    if (!WaitForIdle(context, passes)) return false;
    Look fresh;
    fresh.earlier = &still.picture;
    if (!TakeLook(context, &fresh)) return false;
    if (!Same(context, pass.picture, fresh.pictureOffEarlier)) return false;
    if ((windowSettled || &pass != Passes) &&
        !SameRows(context, pass.window, fresh.windowRows, rows)) {
      return false;
    }
    rows = std::move(fresh.windowRows);
  }
  ++context.tally.stills;
  return true;
}
