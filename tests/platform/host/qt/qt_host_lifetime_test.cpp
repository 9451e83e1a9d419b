// Closing the Qt host while things it shows are still about: an answered box not yet gone,
// windows, a popup menu. Its own test program, since it opens and closes a host of its own.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host/qt/inspection.h"
#include "platform/host/qt/qt_host.h"
#include "platform/win/win.h"
#include "resources/resources.h"

namespace {

TEST(QtHostLifetime, ClosingTheHostRightAfterABoxWasAnsweredAndWithWindowsLeftEndsCleanly) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Freed memory is scribbled over, so that anything still read from it shows.
  mallopt(M_PERTURB, 0xA5);
  int argc = 1;
  char name[] = "qt_host_lifetime_test";
  char* argv[] = {name, nullptr};
  std::string error;
  std::unique_ptr<Host> host = OpenQtHost(argc, argv, &error);
  ASSERT_NE(host, nullptr) << error;
  WinSetHost(host.get());
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(RegisterResources());
  ASSERT_TRUE(WinRegisterClass(hab, "Plain", WinDefWindowProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, 10, 10, 100, 100, nullptr,
                                HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HWND menu = WinLoadMenu(window, 0, 3000);
  ASSERT_TRUE(WinPopupMenu(window, window, menu, 5, 5, 0, 0));
  // A box of another thread, answered by its button; the program ends at once, before Qt's
  // event processing has deleted the answered box.
  std::atomic<ULONG> answer{0};
  std::thread asker([&] {
    HAB own = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(own, 0);
    answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Не могу выделить память", "Quorb", 256,
                           MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    WinDestroyMsgQueue(queue);
    WinTerminate(own);
  });
  while (QtMessageBoxes(*host).empty()) QtProcessEvents(*host);
  ASSERT_TRUE(QtPressBoxButton(*host, 0, "OK"));
  asker.join();
  EXPECT_EQ(answer, MBID_OK);
  WinSetHost(nullptr);
  host.reset();
  EXPECT_TRUE(WinDestroyWindow(window));
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
