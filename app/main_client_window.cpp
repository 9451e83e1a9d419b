#include <cstdio>

#include "app/drawing_thread.h"
#include "app/file_menu.h"
#include "app/model_loading.h"
#include "app/program_windows.h"
#include "app/startup_worker.h"
#include "app/windows.h"
#include "platform/dos/threads.h"
#include "platform/win/win.h"
#include "resources/resources.h"
#include "scene/model_display.h"
#include "shell/messages.h"
#include "shell/status_line.h"

namespace {

constexpr ULONG InnerFrameFlags = FCF_HORZSCROLL | FCF_VERTSCROLL | FCF_NOBYTEALIGN;
constexpr ULONG ClockTimer = 1;
constexpr ULONG CommandQuit = 258;
constexpr ULONG CommandRebuildScene = 1010;

MRESULT Create(HWND window) {
  HWND render = nullptr;
  HWND inner = WinCreateStdWindow(window, WS_VISIBLE, &InnerFrameFlags, RenderWindowClass, "",
                                  CS_SIZEREDRAW, 0, 0, &render);
  if (!inner || !render) {
    char text[96];
    std::snprintf(text, sizeof text, "+The standard windows could not be created.,ErrCode=%x",
                  static_cast<unsigned>(WinGetLastError(TheProgram.anchor)));
    ShowStartupError(text);
    return 0;
  }
  TheProgram.innerFrame = inner;
  TheProgram.renderWindow.store(render, std::memory_order_release);
  if (!StatusLineWindow) {
    StatusLineWindow = WinLoadDlg(window, window, StatusDialogProc, 0, ID_STATUS_DIALOG, nullptr);
  }
  TheProgram.toolMenu = WinLoadMenu(window, 0, ID_TOOL_MENU);
  // The loads of model files report here; the first report brings the File menu up to date.
  SetModelOutcomeWindow(window);
  WinPostMsg(window, WM_MODEL_LOADED, 0, 0);
  // A worker that cannot be started is not examined: the program then shows no scene.
  BeginThread(StartupWorker, WorkerStackSize, nullptr);
  return WinDefWindowProc(window, WM_CREATE, 0, 0);
}

// The status line keeps its template's height along the bottom; the inner frame fills the
// rest.
void Layout(HWND window) {
  RECTL own;
  SWP status;
  if (!WinQueryWindowRect(window, &own) || !WinQueryWindowPos(StatusLineWindow, &status)) return;
  if (status.flags & SWP_MINIMIZE) {
    WinSetWindowPos(StatusLineWindow, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_RESTORE);
    if (!WinQueryWindowPos(StatusLineWindow, &status)) return;
  }
  const LONG width = own.xRight - own.xLeft;
  const LONG height = own.yTop - own.yBottom;
  if (TheProgram.innerFrame) {
    WinSetWindowPos(TheProgram.innerFrame, HWND_TOP, 0, status.cy, width, height - status.cy,
                    SWP_MOVE | SWP_SIZE);
  }
  WinSetWindowPos(StatusLineWindow, HWND_TOP, 0, 0, width, status.cy, SWP_MOVE | SWP_SIZE);
}

void Paint(HWND window) {
  if (TheProgram.innerFrame) WinInvalidateRegion(TheProgram.innerFrame, nullptr, 1);
  if (StatusLineWindow) WinInvalidateRegion(StatusLineWindow, nullptr, 1);
  // The children cover the whole client: it has nothing of its own to draw, and a presentation
  // space on it would give it pixels of its own, four bytes for every pixel of the frame.
  WinValidateRect(window, nullptr, 0);
}

}  // namespace

MRESULT MainClientProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_CREATE:
      return Create(window);
    case WM_SIZE:
      if (StatusLineWindow) Layout(window);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_CLOSE:
      if (ConfirmQuit()) {
        WinStopTimer(TheProgram.anchor, RenderWindow(), ClockTimer);
        WinPostMsg(window, WM_QUIT, 0, 0);
      }
      return 0;
    case WM_CHAR:
      // Keys without an accelerator are the render window's (Esc ends a mouse tool).
      if (RenderWindow()) WinSendMsg(RenderWindow(), message, param1, param2);
      return 0;
    case WM_COMMAND:
      switch (static_cast<USHORT>(SHORT1FROMMP(param1))) {
        case CommandQuit:
          WinPostMsg(window, WM_CLOSE, 0, 0);
          return 0;
        case CommandRebuildScene:
          // The clock's objects are rebuilt into the clock's list, not into a model's.
          // Without a thread for it there is no rebuild, and the clock stays as it is.
          if (!ModelSceneShown()) static_cast<void>(StartSceneRebuild());
          return 0;
        default:
          if (FileMenuCommand(window, static_cast<USHORT>(SHORT1FROMMP(param1)))) return 0;
          break;
      }
      return CommonWindowProc(window, message, param1, param2);
    case WM_MODEL_LOADED:
      TakeModelOutcomes(window);
      return 0;
    case WM_DROPFILE:
      OpenDroppedFile(param1);
      return 0;
    default:
      return CommonWindowProc(window, message, param1, param2);
  }
}
