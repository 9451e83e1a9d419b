// Out of memory for the image a window's pixels are copied into: the memory failure path,
// never a write through an image that could not be made.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos/memory_failure.h"
#include "platform/gpi/gpi.h"
#include "tests/platform/dos/address_space_limit.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

class QtMemory : public QtHostTest {};

TEST_F(QtMemory, AnImageThatCannotBeMadeTakesTheMemoryFailurePath) {
  if (AddressSpaceIsReserved) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
  const LONG side = 3000;  // 36 MB of pixels
  HWND window = makeWindow(HWND_DESKTOP, 0, 0, side, side);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WinQueryWindowSurface(window));
  pump();
  SetMemoryFailureReport([] { std::fputs("reported\n", stderr); });
  const auto paintBeyondTheMemory = [&] {
    if (!LimitAddressSpace(rlim_t{16} << 20)) std::_Exit(2);
    // Every pixel changes: the whole window is painted again.
    HPS ps = WinGetPS(window);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    const RECTL all{0, 0, side, side};
    WinFillRect(ps, &all, 0x00FFFFFF);
    WinReleasePS(ps);
    pumpUntil([] { return false; });
    std::fputs("went on\n", stderr);
    std::_Exit(0);
  };
  EXPECT_EXIT(paintBeyondTheMemory(),
      ExitedWithCode(1), HasSubstr("reported\n"));
}

}  // namespace
