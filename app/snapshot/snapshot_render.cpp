#include "app/snapshot/snapshot_render.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <mutex>
#include <thread>

#include "app/drawing_thread.h"
#include "app/headless_session.h"
#include "app/program_windows.h"
#include "app/startup.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "resources/resources.h"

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

// The memory for the picture's own copy, or an error.
bool CopyPixels(const PixelSurface& surface, const SnapshotOptions& options,
                std::vector<uint32_t>* pixels, std::string* error) {
  try {
    pixels->resize(static_cast<size_t>(options.width) * options.height);
  } catch (const std::bad_alloc&) {
    *error = "not enough memory for the " + std::to_string(options.width) + "x" +
             std::to_string(options.height) + " picture";
    return false;
  }
  for (int32_t row = 0; row < options.height; ++row) {
    const uint32_t* source = surface.row(options.height - 1 - row);
    std::copy(source, source + options.width,
              pixels->begin() + static_cast<size_t>(row) * options.width);
  }
  return true;
}

bool RenderWindowHasSize(int32_t width, int32_t height) {
  RECTL rect;
  return RenderWindow() && WinQueryWindowRect(RenderWindow(), &rect) &&
         rect.xRight - rect.xLeft == width && rect.yTop - rect.yBottom == height;
}

// Plays the person: waits for the first frame, lets one second pass on the held clock, takes
// the picture of the tick's frame and closes the program with F3 and Yes.
void TakePicture(HeadlessHost& host, const SnapshotOptions& options, std::vector<uint32_t>* pixels,
                 std::string* error) {
  if (!WaitUntil([] { return ReadDrawingRecord().passes > 0 && DrawingIsIdle(); }, WaitLimit)) {
    *error = "the first frame did not come";
  } else if (!RenderWindowHasSize(options.width, options.height)) {
    RECTL rect{0, 0, 0, 0};
    WinQueryWindowRect(RenderWindow(), &rect);
    *error = "the render window came out " + std::to_string(rect.xRight) + "x" +
             std::to_string(rect.yTop) + " instead of the requested size";
  } else {
    if (options.quarter) HoldQuarterLevel(true);
    const uint64_t before = ReadDrawingRecord().passes;
    host.advanceClock(TickPeriod);
    if (!WaitUntil([&] { return ReadDrawingRecord().passes > before && DrawingIsIdle(); },
                   WaitLimit)) {
      *error = "the clock's frame did not come";
    } else if (auto surface = WinQueryWindowSurface(RenderWindow())) {
      std::lock_guard<std::mutex> guard(surface->mutex());
      CopyPixels(*surface, options, pixels, error);
    } else {
      *error = "the render window has no pixels";
    }
  }
  host.answerMessageBox(MBID_YES);
  host.pressKey(nullptr, VK_F3);
}

}  // namespace

int RenderSnapshot(const SnapshotOptions& options, std::vector<uint32_t>* pixels,
                   std::string* error) {
  HeadlessHost& host = DefaultHeadlessHost();
  WinSetHost(&host);
  host.holdClock(true);
  RegisterResources();
  const SIZEL frame = FrameSizeFor(options.width, options.height);
  host.setScreenSize(SIZEL{ScreenSideFor(frame.cx), ScreenSideFor(frame.cy)});

  std::snprintf(MemoryLine, sizeof MemoryLine,
                "quorb-snapshot: not enough memory for the %dx%d picture\n", options.width,
                options.height);
  SessionOptions session;
  session.configurationFile = false;
  session.memoryFailureReport = TellMemoryFailure;
  session.startupAngles = {options.angles[0], options.angles[1], options.angles[2]};
  std::tm time{};
  time.tm_hour = options.hour;
  time.tm_min = options.minute;
  time.tm_sec = options.second;
  time.tm_mday = 1;
  session.localTime = [time] { return time; };

  std::string failure;
  std::thread person([&] { TakePicture(host, options, pixels, &failure); });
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
