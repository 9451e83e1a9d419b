#include "app/snapshot/snapshot_render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <mutex>
#include <thread>

#include "app/drawing_thread.h"
#include "app/model_loading.h"
#include "app/program_windows.h"
#include "app/startup.h"
#include "app/wait_until.h"
#include "geom/light.h"
#include "geom/view_composition.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/pass/renderer.h"
#include "resources/resources.h"
#include "scene/model_display.h"
#include "shell/redraw_requests.h"

namespace {

constexpr auto WaitLimit = std::chrono::seconds(120);
constexpr int64_t TickPeriod = 1000;

// The size a frame needs for a render window of width x height on the headless host: the
// frame's borders, title bar and menu bar, the status line's strip, the inner frame's scroll
// bars.
SIZEL FrameSizeFor(int32_t width, int32_t height) {
  const DialogTemplate* status = FindDialogTemplate(0, ID_STATUS_DIALOG);
  const DialogUnits units = DialogUnitsOfFont(status ? status->font : nullptr);
  const LONG statusHeight = status ? (status->cy * units.ySixteenths + 8) / 16 : 0;
  return SIZEL{width + 2 * FrameSizeBorder + FrameScrollBarWidth,
               height + 2 * FrameSizeBorder + FrameTitleBarHeight + FrameMenuBarHeight +
                   statusHeight + FrameScrollBarWidth};
}

// The smallest screen side whose three quarters (where a new frame is placed) is the side.
LONG ScreenSideFor(LONG frameSide) {
  LONG side = (4 * frameSide) / 3;
  while (side * 3 / 4 < frameSide) ++side;
  return side;
}

// What the memory failure says: the one line of a program without a display.
char MemoryLine[96] = "quorb-snapshot: not enough memory for the picture\n";

void TellMemoryFailure() { std::fputs(MemoryLine, stderr); }

bool RenderWindowHasSize(int32_t width, int32_t height) {
  RECTL rect;
  return RenderWindow() && WinQueryWindowRect(RenderWindow(), &rect) &&
         rect.xRight - rect.xLeft == width && rect.yTop - rect.yBottom == height;
}

bool Idle() { return DrawingIsIdle() && !ModelLoadBusy(); }

// Whether window pixel (x, y) (row 0 at the bottom) shows no voxel: its frame-buffer pixel
// carries the background's id, or the buffer does not reach it. Drawing thread idle.
bool ShowsBackground(int32_t x, int32_t y) {
  const Renderer& renderer = DrawingRenderer();
  if (!renderer.frame.pixels || x >= renderer.size.width || y >= renderer.size.height) return true;
  const size_t at = static_cast<size_t>(renderer.size.rowOffsets[y]) + x;
  return renderer.frame.pixels[at].shadeRef >> 24 == 255;
}

// The render window's pixels, top row first, in memory of their own; or the reason why not.
bool ReadPicture(const SnapshotOptions& options, std::vector<uint32_t>* pixels,
                 std::string* error) {
  auto surface = WinQueryWindowSurface(RenderWindow());
  if (!surface) {
    *error = "the render window has no pixels";
    return false;
  }
  try {
    pixels->resize(static_cast<size_t>(options.width) * options.height);
  } catch (const std::bad_alloc&) {
    *error = "not enough memory for the " + std::to_string(options.width) + "x" +
             std::to_string(options.height) + " picture";
    return false;
  }
  std::lock_guard<std::mutex> guard(surface->mutex());
  for (int32_t row = 0; row < options.height; ++row) {
    const int32_t y = options.height - 1 - row;
    const uint32_t* source = surface->row(y);
    uint32_t* target = pixels->data() + static_cast<size_t>(row) * options.width;
    std::copy(source, source + options.width, target);
    if (!options.transparent) continue;
    for (int32_t x = 0; x < options.width; ++x) {
      if (ShowsBackground(x, y)) target[x] = TransparentPixel;
    }
  }
  return true;
}

// Draws the view turned by the turntable's step for picture i and waits for it.
bool TurnTo(const SnapshotOptions& options, int32_t i) {
  RECTL rect{0, 0, 0, 0};
  if (!WinQueryWindowRect(RenderWindow(), &rect)) return false;
  const float angles[3] = {options.angles[0], options.angles[1], options.angles[2]};
  const uint64_t before = ReadDrawingRecord().passes;
  ComposeViewAtZoom(rect, angles, 0.0f, 360.0f * static_cast<float>(i) / options.turntable);
  RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  return WaitUntil([&] { return ReadDrawingRecord().passes > before && Idle(); }, WaitLimit);
}

// Plays the person: waits for the first frame; for the clock, lets one second pass on the held
// clock and takes the tick's frame; for a model, has it drawn again at the level asked for;
// then turns the view for each turntable picture, and closes the program with F3 and Yes.
void TakePictures(HeadlessHost& host, const SnapshotOptions& options,
                  std::vector<std::vector<uint32_t>>* pictures, std::string* error) {
  if (!WaitUntil([] { return ReadDrawingRecord().passes > 0 && Idle(); }, WaitLimit)) {
    *error = "the first frame did not come";
  } else if (!RenderWindowHasSize(options.width, options.height)) {
    RECTL rect{0, 0, 0, 0};
    if (WinQueryWindowRect(RenderWindow(), &rect)) {
      *error = "the render window came out " + std::to_string(rect.xRight) + "x" +
               std::to_string(rect.yTop) + " instead of the requested size";
    } else {
      *error = "the render window is gone";
    }
  } else if (!options.model.empty() && !ModelSceneShown()) {
    *error = "the model was not shown";
  } else {
    if (options.quarter) HoldQuarterLevel(true);
    const uint64_t before = ReadDrawingRecord().passes;
    if (options.model.empty()) {
      host.advanceClock(TickPeriod);
    } else {
      RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
    }
    const int32_t count = std::max(options.turntable, 1);
    if (!WaitUntil([&] { return ReadDrawingRecord().passes > before && Idle(); }, WaitLimit)) {
      *error = options.model.empty() ? "the clock's frame did not come" : "the model's frame did not come";
    }
    for (int32_t i = 0; i < count && error->empty(); ++i) {
      if (i > 0 && !TurnTo(options, i)) {
        *error = "turntable picture " + std::to_string(i) + " did not come";
        break;
      }
      pictures->emplace_back();
      ReadPicture(options, &pictures->back(), error);
    }
  }
  host.answerMessageBox(MBID_YES);
  host.pressKey(nullptr, VK_F3);
}

}  // namespace

int RenderSnapshot(const SnapshotOptions& options, std::vector<std::vector<uint32_t>>* pictures,
                   std::string* error) {
  HeadlessHost& host = DefaultHeadlessHost();
  WinSetHost(&host);
  host.holdClock(true);
  if (!RegisterResources()) {
    *error = "the program's resources could not be registered";
    return 1;
  }
  const SIZEL frame = FrameSizeFor(options.width, options.height);
  host.setScreenSize(SIZEL{ScreenSideFor(frame.cx), ScreenSideFor(frame.cy)});

  std::snprintf(MemoryLine, sizeof MemoryLine,
                "quorb-snapshot: not enough memory for the %dx%d picture\n", options.width,
                options.height);
  SessionOptions session;
  session.configurationFile = false;
  session.memoryFailureReport = TellMemoryFailure;
  session.startupAngles = {options.angles[0], options.angles[1], options.angles[2]};
  session.modelFile = options.model;
  // The built-in settings are not read from a file: the colour set here is the one drawn.
  if (options.backgroundGiven && !options.transparent) StoreBackgroundColour(options.background);
  std::tm time{};
  time.tm_hour = options.hour;
  time.tm_min = options.minute;
  time.tm_sec = options.second;
  time.tm_mday = 1;
  session.localTime = [time] { return time; };

  std::string failure;
  std::thread person([&] { TakePictures(host, options, pictures, &failure); });
  char name[] = "quorb-snapshot";
  char* argv[] = {name, nullptr};
  QuorbMain(1, argv, session);
  person.join();
  if (!failure.empty()) {
    *error = failure;
    return 1;
  }
  return 0;
}
