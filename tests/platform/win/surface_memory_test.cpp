// A window's pixels that cannot be allocated end the process through the memory failure
// path, whichever call finds it; nothing is written through a surface that was never made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/dos/memory_failure.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using testing::ExitedWithCode;
using testing::HasSubstr;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AddressSpaceIsReserved = true;  // the sanitizers reserve terabytes up front
#else
constexpr bool AddressSpaceIsReserved = false;
#endif

// Leaves the process room for 16 MB more than it uses now.
void LimitAddressSpace() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  struct rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (16 << 20);
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
}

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
        LimitAddressSpace();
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
        LimitAddressSpace();
        WinQueryWindowSurface(window);
        std::fputs("went on\n", stderr);
        std::_Exit(0);
      },
      ExitedWithCode(1), HasSubstr("reported\n"));
}

}  // namespace
