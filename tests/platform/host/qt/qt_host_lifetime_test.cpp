// Closing the Qt host while things it shows are still about: an answered box not yet gone,
// windows, a popup menu. Its own test program, since it opens and closes a host of its own.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host/qt/test_support/widget_readback.h"
#include "platform/win/win.h"
#include "resources/resources.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

TEST(QtHostLifetime, ClosingTheHostRightAfterABoxWasAnsweredAndWithWindowsLeftEndsCleanly) {
  // Freed memory is scribbled over, so that anything still read from it shows.
  mallopt(M_PERTURB, 0xA5);
  std::unique_ptr<Host> host = OpenOffscreenHost();
  ASSERT_NE(host, nullptr);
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
  std::thread asker = AskForTheMemoryErrorBox(&answer);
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
