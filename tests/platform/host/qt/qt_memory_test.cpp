// Painting a window takes no memory of its own: the widget paints straight from the window's
// pixels, so a window far larger than the memory left still shows every new pixel, and the
// memory failure path stays for a view of the pixels that cannot be made.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos/memory_failure.h"
#include "platform/gpi/gpi.h"
#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/dos/address_space_limit.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

class QtMemory : public QtHostTest {};

TEST_F(QtMemory, AWindowLargerThanTheMemoryLeftIsPaintedWholeWithoutTheMemoryFailure) {
  if (AddressSpaceIsReserved) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
  const LONG side = 3000;  // 36 MB of pixels, more than twice the room left below
  HWND window = makeWindow(HWND_DESKTOP, 0, 0, side, side);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WinQueryWindowSurface(window));
  pump();
  SetMemoryFailureReport([] { std::fputs("reported\n", stderr); });
  const auto paintBeyondTheMemory = [&] {
    const uint64_t before = QtPaintCount(host(), window);
    if (!LimitAddressSpace(rlim_t{16} << 20)) std::_Exit(2);
    // Every pixel changes: the whole window is painted again.
    HPS ps = WinGetPS(window);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    const RECTL all{0, 0, side, side};
    WinFillRect(ps, &all, 0x00FFFFFF);
    WinReleasePS(ps);
    const bool painted = pumpUntil([&] { return QtPaintCount(host(), window) > before; });
    if (painted && QtLastPaintedArea(host(), window) == std::vector<int>{0, 0, side, side})
      std::fputs("painted the whole window\n", stderr);
    // A failure would have been queued for after the paint.
    pump();
    std::fputs("went on\n", stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(paintBeyondTheMemory(), ExitedWithCode(0),
              HasSubstr("painted the whole window\nwent on\n"));
}

}  // namespace
