/*
 * Runs the tests against one Qt host kept for the whole process, while each test gets its own
 * message queue and windows. SetUp installs the host before it calls the window services, and
 * TearDown removes it last. In between, pump carries work between the queue and Qt, and
 * RecordedProc notes each message before its default handling. The notes are one process-wide list
 * behind a mutex, so they are cleared for each test.
 */
#include "tests/platform/host/qt/qt_fixture.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/test_support/widget_readback.h"
#include "resources/resources.h"

namespace {

std::mutex& ReceivedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Received>& ReceivedList() {
  static std::vector<Received> list;
  return list;
}

}  // namespace

// Returns a copy made under the lock, so a caller can walk it while more messages are recorded.
std::vector<Received> ReceivedMessages() {
  std::lock_guard<std::mutex> guard(ReceivedMutex());
  return ReceivedList();
}

void ClearReceived() {
  std::lock_guard<std::mutex> guard(ReceivedMutex());
  ReceivedList().clear();
}

MRESULT RecordedProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  {
    // The lock ends with this block: default handling may send another message to a recorded
    // window, which would re-enter here and lock a non-recursive mutex twice.
    std::lock_guard<std::mutex> guard(ReceivedMutex());
    ReceivedList().push_back(Received{window, message, param1, param2});
  }
  return WinDefWindowProc(window, message, param1, param2);
}

std::string LightingFirstText;
std::string LightingTyped;

MRESULT LightingStandInProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_INITDLG) {
    WinSetDlgItemText(dialog, 100, LightingFirstText.c_str());
    return 0;
  }
  if (message == WM_COMMAND && SHORT1FROMMP(param1) == 1) {
    char text[80];
    WinQueryDlgItemText(dialog, 100, sizeof text, text);
    // The text is read while the dialog still stands, before it is dismissed.
    LightingTyped = text;
    WinDismissDlg(dialog, 77);
    return 0;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}

std::unique_ptr<Host> OpenOffscreenHost() {
  // QUORB_TEST_QT_PLATFORM=xcb runs the same tests on the X server that DISPLAY names.
  const char* platform = std::getenv("QUORB_TEST_QT_PLATFORM");
  // Must be set before the host opens, since Qt reads it as the application object is made. An
  // empty setting counts as none.
  setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
  // Qt keeps these for as long as the host lives.
  static int argc = 1;
  static char name[] = "qt_host_test";
  static char* argv[] = {name, nullptr};
  std::string error;
  std::unique_ptr<Host> opened = OpenQtHost(argc, argv, &error);
  if (!opened) ADD_FAILURE() << "the Qt host did not open: " << error;
  return opened;
}

// The thread waits in the box until it is answered, so the caller must keep Qt's events running,
// then join; the answer must outlive the thread.
std::thread AskForTheMemoryErrorBox(std::atomic<ULONG>* answer) {
  return std::thread([answer] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    *answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Не могу выделить память", "Quorb", 256,
                            MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
}

Host& QtHostTest::host() {
  // Released on purpose: the host is never destroyed, so it serves the next fixture and no
  // destructor runs at exit.
  static Host* host = OpenOffscreenHost().release();
  return *host;
}

void QtHostTest::SetUp() {
  WinSetHost(&host());
  hab_ = WinInitialize(0);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, nullptr);
  ASSERT_TRUE(RegisterResources());
  ASSERT_TRUE(WinRegisterClass(hab_, "Recorded", RecordedProc, CS_SIZEREDRAW, 0));
  ClearReceived();
}

void QtHostTest::TearDown() {
  // Newest first, so a window goes before those made earlier that it may depend on.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) WinDestroyWindow(*it);
  pump();
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
  WinSetHost(nullptr);
}

void QtHostTest::pump() {
  // Dispatching a message can raise Qt events and these can post messages again, so one pass may
  // leave work behind. WM_QUIT is taken off the queue and dropped, so that it cannot end a test.
  for (int round = 0; round < 3; ++round) {
    QMSG message;
    while (WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message != WM_QUIT) WinDispatchMsg(hab_, &message);
    }
    QtProcessEvents(host());
  }
}

bool QtHostTest::pumpUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

HWND QtHostTest::makeFrame(HWND* client) {
  const ULONG flags = 0xC43F;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorded", "", CS_SIZEREDRAW,
                                  0, 256, client);
  if (frame) made_.push_back(frame);
  return frame;
}

HWND QtHostTest::makeWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy) {
  HWND window = WinCreateWindow(parent, "Recorded", "", WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP,
                                1, nullptr, nullptr);
  // Only top-level windows are listed for TearDown; a child goes with its parent and would
  // otherwise be destroyed twice.
  if (window && parent == HWND_DESKTOP) made_.push_back(window);
  return window;
}

std::vector<Received> QtHostTest::received(HWND window, ULONG message) {
  std::vector<Received> of;
  for (const Received& each : ReceivedMessages()) {
    if (each.window == window && each.message == message) of.push_back(each);
  }
  return of;
}

int QtHostTest::screenHeight() { return host().screenSize().cy; }
