#include "app/program_end.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "platform/dos/end_signals.h"
#include "platform/win/win.h"
#include "shell/config_file.h"
#include "shell/config_record.h"

namespace {

constexpr auto ParkLimit = std::chrono::seconds(10);

bool SettingsFileUsed = true;

// Outside ends are taken only while the message loop runs; the start-up before it and the
// shut-down after it write the settings on their own path.
std::atomic<bool> Running{false};

void OnEndSignal(int) { RequestEnd(); }

}  // namespace

void UseSettingsFile(bool used) { SettingsFileUsed = used; }

void StoreFramePlacement() {
  SWP placement;
  if (TheProgram.frame && WinQueryWindowPos(TheProgram.frame, &placement)) {
    TheConfig.frameX = placement.x;
    TheConfig.frameY = placement.y;
    TheConfig.frameWidth = placement.cx;
    TheConfig.frameHeight = placement.cy;
  }
}

int WriteSettings() {
  if (!SettingsFileUsed) return 0;
  return static_cast<int>(AccessConfigFile(nullptr, &TheConfig, sizeof TheConfig, nullptr, 0,
                                           ConfigWrite));
}

void BeginOutsideEnds() {
  Running = true;
  // Without the signals blocked by the caller, they keep their default action.
  WatchEndSignals(OnEndSignal);
}

void EndOutsideEnds() { Running = false; }

void RequestEnd() {
  // WM_QUIT ends a message box or dialog that is open as well, and is posted again for the
  // loop: the close question never stands in the way.
  if (Running) WinPostMsg(TheProgram.mainClient, WM_QUIT, 0, 0);
}

void SaveSettingsNow() {
  if (!Running) return;
  StoreFramePlacement();
  // Not reported here: every end of the program writes the settings again, and that write's
  // failure becomes the exit code.
  static_cast<void>(WriteSettings());
}

bool ParkDrawing() { return ParkRendering(ParkLimit); }

void WriteSettingsAndExit(int codeIfWritten) {
  const int written = WriteSettings();
  std::fflush(nullptr);
  std::_Exit(written != 0 ? written : codeIfWritten);
}

void EndAfterDisplayLost() {
  if (!Running.exchange(false)) return;
  StoreFramePlacement();
  // The process ends without destroying anything; the drawing thread must not be in the
  // middle of a pass meanwhile. When it cannot be stopped in time the settings are written
  // all the same, since nothing the write reads is the drawing thread's.
  ParkDrawing();
  WriteSettingsAndExit(DisplayLostExitCode);
}
