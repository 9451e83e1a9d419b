// On a screen scaled by two the window pixels stay sharp: each one becomes a square of two by
// two device pixels of exactly its colour, with no smoothing between them. Its own test
// program, since the scale is chosen before Qt starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gpi/gpi.h"
#include "platform/host/qt/test_support/widget_readback.h"
#include "platform/win/win.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

TEST(QtScaledScreen, EachWindowPixelIsASquareOfDevicePixelsOfItsOwnColour) {
  setenv("QT_SCALE_FACTOR", "2", 1);
  std::unique_ptr<Host> host = OpenOffscreenHost();
  ASSERT_NE(host, nullptr);
  WinSetHost(host.get());
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "Plain", WinDefWindowProc, 0, 0));
  const LONG width = 16, height = 12;
  HWND window = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, 10, 10, width, height,
                                nullptr, HWND_TOP, 1, nullptr, nullptr);
  HPS ps = WinGetPS(window);
  GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      RECTL pixel{x, y, x + 1, y + 1};
      WinFillRect(ps, &pixel,
                  ((x + y) % 2) ? 0x00FFFFFF : static_cast<LONG>(x * 0x100000 + y * 0x10));
    }
  }
  WinReleasePS(ps);
  for (int i = 0; i < 3; ++i) QtProcessEvents(*host);
  int grabbedWidth = 0, grabbedHeight = 0;
  const std::vector<uint32_t> grabbed = QtGrab(*host, window, &grabbedWidth, &grabbedHeight);
  ASSERT_EQ(grabbedWidth, 2 * width);
  ASSERT_EQ(grabbedHeight, 2 * height);
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  int differing = 0;
  {
    std::lock_guard<std::mutex> guard(surface->mutex());
    for (int y = 0; y < grabbedHeight; ++y) {
      for (int x = 0; x < grabbedWidth; ++x) {
        const uint32_t expected = surface->pixel(x / 2, height - 1 - y / 2);
        if (grabbed[static_cast<size_t>(y) * grabbedWidth + x] != expected) ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  WinDestroyWindow(window);
  WinSetHost(nullptr);
  host.reset();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

}  // namespace
