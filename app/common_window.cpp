#include "app/dialogs.h"
#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/window_views.h"
#include "app/windows.h"
#include "geom/light.h"
#include "geom/standard_views.h"
#include "platform/dos/semaphores.h"
#include "platform/gpi/gpi.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "resources/resources.h"
#include "shell/messages.h"
#include "shell/redraw_requests.h"

namespace {

constexpr ULONG CommandProductInformation = 263;
constexpr ULONG CommandTurnOver = 320;
constexpr ULONG CommandBrightness = 340;
constexpr ULONG CommandHelpIndex = 10321;
constexpr ULONG CommandKeysHelp = 10324;

constexpr uint32_t ViewRequest = RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL;
constexpr uint32_t LightRequest = RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER;
constexpr uint32_t DialogRequest = RF_REPAINT | RF_RENDER | RF_RESHADE;

// The help messages of commands 10321..10324, in that order.
constexpr ULONG HelpMessages[] = {HM_HELP_INDEX, HM_EXT_HELP, HM_DISPLAY_HELP, HM_KEYS_HELP};

// The render window's presentation space, on its own device context, in RGB colour mode.
void CreateRenderSpace(HWND window) {
  // Without the mutex the palette is realised unguarded: the requests on a null handle fail
  // at once and wait for nothing.
  if (DosCreateMutexSem(nullptr, &TheProgram.paletteMutex, 0, 0) != NO_ERROR) {
    TheProgram.paletteMutex = nullptr;
  }
  HDC context = WinOpenWindowDC(window);
  const SIZEL size{0, 0};
  TheProgram.renderSpace =
      GpiCreatePS(TheProgram.anchor, context, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  UseRenderWindowPS(TheProgram.renderSpace);
  SetupColourMode(TheProgram.renderSpace);
}

void RealizePalette(HWND window) {
  WinRequestMutexSem(TheProgram.paletteMutex, SEM_INDEFINITE_WAIT);
  WinRealizePalette(window, TheProgram.renderSpace);
  DosReleaseMutexSem(TheProgram.paletteMutex);
}

void RunCommand(HWND window, ULONG command) {
  if (command == CommandProductInformation) {
    WinDlgBox(HWND_DESKTOP, window, ProductInfoDialogProc, 0, ID_PRODUCT_DIALOG, nullptr);
    WinInvalidateRegion(window, nullptr, 0);
  } else if (command >= StandardViewFirst && command <= CommandTurnOver) {
    // Nothing changed when the window's rectangle could not be read: nothing to redraw.
    if (SetStandardView(window, static_cast<int>(command)) == 0) RequestRedraw(ViewRequest);
  } else if (command >= LightPositionFirst && command < LightPositionFirst + LightPositionCount) {
    SetLightPosition(static_cast<int>(command));
    RequestRedraw(LightRequest);
  } else if (command == CommandBrightness) {
    WinDlgBox(HWND_DESKTOP, window, LightingDialogProc, 0, ID_LIGHTING_DIALOG, nullptr);
    RequestRedraw(DialogRequest);
  } else if (command >= CommandHelpIndex && command <= CommandKeysHelp) {
    if (TheProgram.help) WinSendMsg(TheProgram.help, HelpMessages[command - CommandHelpIndex], 0, 0);
  }
  // Every other command, "E~xit", F1, "Zoom&Pan" and "~Options" among them, does nothing.
}

}  // namespace

bool ConfirmQuit() {
  return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure you want to quit?", Caption, 0,
                       MB_YESNO | MB_ICONQUESTION) == MBID_YES;
}

MRESULT CommonWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_CREATE:
      CreateRenderSpace(window);
      return 0;
    case WM_CLOSE:
      if (ConfirmQuit()) WinPostMsg(window, WM_QUIT, 0, 0);
      return 0;
    case WM_REALIZEPALETTE:
      RealizePalette(window);
      return 0;
    case WM_COMMAND:
      RunCommand(window, static_cast<USHORT>(SHORT1FROMMP(param1)));
      return 0;
    default:
      return WinDefWindowProc(window, message, param1, param2);
  }
}
