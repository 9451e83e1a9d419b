// A window's pixels that cannot be allocated end the process through the memory failure
// path, whichever call finds it; nothing is written through a surface that was never made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/memory_failure.h"
#include "tests/platform/dos/address_space_limit.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

constexpr rlim_t Room = 16 << 20;  // far less than the pixels of the windows below

class SurfaceMemory : public WinTest {
 protected:
  void SetUp() override {
    if (AddressSpaceIsReserved) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
    WinTest::SetUp();
    SetMemoryFailureReport([] { std::fputs("reported\n", stderr); });
  }
};

TEST_F(SurfaceMemory, AResizeBeyondTheMemoryTakesTheFailurePath) {
  HWND window = makeWindow(0, 0, 64, 64);
  ASSERT_TRUE(WinQueryWindowSurface(window));
  EXPECT_EXIT(
      {
        if (!LimitAddressSpace(Room)) std::_Exit(2);
        WinSetWindowPos(window, nullptr, 0, 0, 4096, 4096, SWP_SIZE);
        std::fputs("went on\n", stderr);
        std::_Exit(0);
      },
      ExitedWithCode(1), HasSubstr("reported\n"));
}

TEST_F(SurfaceMemory, AFirstSurfaceBeyondTheMemoryTakesTheFailurePath) {
  HWND window = makeWindow(0, 0, 4096, 4096);
  EXPECT_EXIT(
      {
        if (!LimitAddressSpace(Room)) std::_Exit(2);
        WinQueryWindowSurface(window);
        std::fputs("went on\n", stderr);
        std::_Exit(0);
      },
      ExitedWithCode(1), HasSubstr("reported\n"));
}

}  // namespace
