#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/drawing_thread.h"
#include "app/file_menu.h"
#include "app/help_library.h"
#include "app/program_end.h"
#include "app/program_windows.h"
#include "app/saved_placement.h"
#include "app/startup_worker.h"
#include "app/windows.h"
#include "geom/light.h"
#include "geom/lighting_ranges.h"
#include "geom/normal_directions.h"
#include "platform/dos/semaphores.h"
#include "platform/dos/threads.h"
#include "platform/gpi/gpi.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "resources/resources.h"
#include "shell/config_file.h"
#include "shell/config_record.h"
#include "shell/messages.h"
#include "shell/redraw_requests.h"

namespace {

constexpr ULONG FrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                             FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_ICON |
                             FCF_ACCELTABLE;
static_assert(FrameFlags == 0xC43F);
constexpr LONG QueueSize = 32;
constexpr int DirectionBands = 32;
constexpr int32_t MemoryErrorCode = 40;

// The viewer's memory-error path: the error box, then the end without saving anything.
void ShowMemoryError() { ReportError(MemoryErrorCode, 0, nullptr); }

void LoadConfiguration() {
  // The expected version is the record's own, as it is before loading.
  char version[sizeof TheConfig.version];
  std::memcpy(version, TheConfig.version, sizeof version);
  // A file that cannot be read leaves the record as it is, with the defaults of a first start.
  static_cast<void>(
      AccessConfigFile(nullptr, &TheConfig, sizeof TheConfig, version, sizeof version, 0));
}

bool RegisterClasses() {
  return WinRegisterClass(TheProgram.anchor, MainClientClass, MainClientProc, CS_SIZEREDRAW, 0) &&
         WinRegisterClass(TheProgram.anchor, RenderWindowClass, RenderWindowProc, CS_SIZEREDRAW,
                          0);
}

bool CreateFrame() {
  TheProgram.frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &FrameFlags, MainClientClass,
                                        "", CS_SIZEREDRAW, 0, ID_MAIN, &TheProgram.mainClient);
  return TheProgram.frame != nullptr;
}

void ShowFrameAsSaved() {
  WinLoadString(TheProgram.anchor, 0, ID_CAPTION_STRING, sizeof Caption, Caption);
  WinSetWindowText(TheProgram.frame, Caption);
  RECTL screen{0, 0, 0, 0};
  if (WinQueryWindowRect(HWND_DESKTOP, &screen) &&
      TakesSavedPlacement(TheConfig, SIZEL{screen.xRight, screen.yTop})) {
    WinSetWindowPos(TheProgram.frame, HWND_TOP, TheConfig.frameX, TheConfig.frameY,
                    TheConfig.frameWidth, TheConfig.frameHeight, SWP_MOVE | SWP_SIZE);
  }
  SWCNTRL entry{};
  entry.window = TheProgram.frame;
  entry.visibility = SWL_VISIBLE;
  entry.jump = SWL_JUMPABLE;
  std::snprintf(entry.title, sizeof entry.title, "%s", Caption);
  entry.programType = PROG_PM;
  WinAddSwitchEntry(&entry);
}

void CreateHelp(const char* programPath) {
  const std::string library = FindHelpLibrary(programPath);
  HELPINIT init{};
  init.size = sizeof init;
  init.helpTable = HelpTableResource(ID_HELP_TABLE);
  init.helpWindowTitle = "Marlox Help File";
  init.showPanelId = CMIC_SHOW_PANEL_ID;
  init.libraryNames = library.c_str();
  HWND help = WinCreateHelpInstance(TheProgram.anchor, &init);
  if (help && init.returnCode != 0) {
    WinDestroyHelpInstance(help);
    help = nullptr;
  }
  if (help) WinAssociateHelpInstance(help, TheProgram.frame);
  TheProgram.help = help;
}

void RunMessageLoop() {
  QMSG message;
  while (WinGetMsg(TheProgram.anchor, &message, nullptr, 0, 0)) {
    WinDispatchMsg(TheProgram.anchor, &message);
  }
}

// Everything the start-up made, released in order, and the settings written last; the
// result of that write is the exit code.
int ShutDown() {
  EndOutsideEnds();
  StoreFramePlacement();
  WinRealizePalette(HWND_DESKTOP, nullptr);
  WinInvalidateRegion(HWND_DESKTOP, nullptr, 1);

  // The drawing thread is never joined, and it uses the direction table, the windows and the
  // static objects that go away from here on: it is stopped for good first. When that cannot
  // be done in time the settings are still written, and the process ends at once, destroying
  // nothing a running thread may use.
  if (!ParkDrawing()) WriteSettingsAndExit(0);

  ReleaseDirectionTable();
  if (TheProgram.help) {
    WinAssociateHelpInstance(nullptr, TheProgram.frame);
    WinDestroyHelpInstance(TheProgram.help);
    TheProgram.help = nullptr;
  }
  if (TheProgram.renderSpace) {
    UseRenderWindowPS(nullptr);
    GpiDestroyPS(TheProgram.renderSpace);
    TheProgram.renderSpace = nullptr;
  }
  if (TheProgram.frame) WinDestroyWindow(TheProgram.frame);
  if (TheProgram.innerFrame && WinIsWindow(TheProgram.anchor, TheProgram.innerFrame)) {
    WinDestroyWindow(TheProgram.innerFrame);
  }
  TheProgram.frame = nullptr;
  TheProgram.innerFrame = nullptr;
  TheProgram.renderWindow.store(nullptr);
  if (TheProgram.queue) WinDestroyMsgQueue(TheProgram.queue);
  if (TheProgram.anchor) WinTerminate(TheProgram.anchor);
  TheProgram.queue = nullptr;
  TheProgram.anchor = nullptr;
  return WriteSettings();
}

// Steps 6 to 13 of the start: false on a failure, after its message, so that the shut-down
// follows at once.
bool StartWindows(const char* programPath) {
  TheProgram.anchor = WinInitialize(0);
  if (!TheProgram.anchor) return false;
  TheProgram.queue = WinCreateMsgQueue(TheProgram.anchor, QueueSize);
  if (!TheProgram.queue) return false;
  if (!RegisterResources()) return false;
  if (!RegisterClasses()) {
    ShowStartupError("Window class could not be registered.");
    return false;
  }
  if (!CreateFrame()) {
    ShowStartupError("The standard windows could not be created.");
    return false;
  }
  ShowFrameAsSaved();
  MaskFloatingPointUnderflow();
  if (BeginThread(DrawingThread, WorkerStackSize, nullptr) < 0) {
    ShowStartupError("The drawing thread could not be created.");
    return false;
  }
  CreateHelp(programPath);
  return true;
}

}  // namespace

int QuorbMain(int argc, char** argv, const SessionOptions& options) {
  const char* programPath = argc > 0 && argv ? argv[0] : nullptr;
  SetProgramPath(programPath);
  SetMemoryFailureReport(options.memoryFailureReport ? options.memoryFailureReport
                                                     : ShowMemoryError);
  SetLocalTimeSource(options.localTime);
  for (int i = 0; i < 3; ++i) StartupViewAngles[i] = options.startupAngles[i];
  StartModelSession(programPath, options.configurationFile, options.modelFile);

  UseSettingsFile(options.configurationFile);
  if (options.configurationFile) LoadConfiguration();
  NormaliseConfiguredLight();
  BringConfiguredLightingIntoRange();
  BuildDirectionTable(DirectionBands);
  // Without the event the drawing thread polls, so a failure ends nothing.
  if (DosCreateEventSem(RedrawEventName, &TheProgram.redrawEvent, 0, 0) != NO_ERROR) {
    TheProgram.redrawEvent = nullptr;
  }

  if (StartWindows(programPath)) {
    BeginOutsideEnds();
    RunMessageLoop();
  }
  return ShutDown();
}
