#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"
#include "tests/platform/gpi/bitmap_fixture.h"
#include "tests/platform/gpi/surface_fixture.h"

namespace {

constexpr int32_t kSize = 64;

// Exclusive-or feedback drawn twice, as the drawing thread does over frames: between the
// calls the host may look at any moment and must find each pixel either as it was or with the
// colour exclusive-ored in, never half written; the listener may lock the surface itself.
TEST(Threads, SecondThreadDrawsWhileTheHostReadsUnderTheLock) {
  auto surface = MakePatternSurface(kSize, kSize, 8);
  const std::vector<uint32_t> original = ReadPixels(*surface);
  std::atomic<int> notifications{0};
  surface->setChangeListener([&](const RECTL* changed, size_t count) {
    std::lock_guard<std::mutex> guard(surface->mutex());  // the drawing lock is released
    for (size_t i = 0; i < count; ++i) {
      EXPECT_LT(changed[i].xLeft, changed[i].xRight);
      notifications.fetch_add(1);
    }
  });
  const uint32_t green = static_cast<uint32_t>(StandardColourRgb(CLR_GREEN));
  std::atomic<bool> done{false};

  std::thread drawing([&] {
    HPS ps = GpiCreateSurfacePS(surface);
    GpiSetMix(ps, FM_XOR);
    GpiSetColor(ps, CLR_GREEN);
    const ARCPARAMS params{20, 20, 0, 0};
    GpiSetArcParams(ps, &params);
    for (int round = 0; round < 1000; ++round) {
      const POINTL centre{32 + round % 7, 30};
      const POINTL pointer{round % kSize, 63 - round % 63};  // never row 0
      for (int pass = 0; pass < 2; ++pass) {
        GpiMove(ps, &centre);
        GpiFullArc(ps, DRO_OUTLINE, MAKEFIXED(1, 0));
        GpiLine(ps, &pointer);
      }
    }
    GpiDestroyPS(ps);
    done = true;
  });

  // Meanwhile this thread reads the pixels the way a host does, and draws on a PS of its own
  // into a strip that the other thread never changes colour of.
  HPS ownPs = GpiCreateSurfacePS(surface);
  ASSERT_EQ(GpiCreateLogColorTable(ownPs, 0, LCOLF_RGB, 0, 0, nullptr), 1);
  int reads = 0;
  bool torn = false;
  while (!done || reads == 0) {
    {
      std::lock_guard<std::mutex> guard(surface->mutex());
      for (int32_t y = 1; y < kSize && !torn; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
          const uint32_t pixel = surface->pixel(x, y);
          const uint32_t was = original[y * kSize + x];
          torn = torn || (pixel != was && pixel != (was ^ green));
        }
      }
    }
    const POINTL point{reads % kSize, 0};
    const RECTL strip{point.x, 0, point.x + 1, 1};
    ASSERT_EQ(WinFillRect(ownPs, &strip, static_cast<LONG>(original[point.x])), 1);
    ++reads;
    std::this_thread::yield();
  }
  drawing.join();
  GpiDestroyPS(ownPs);
  EXPECT_FALSE(torn);
  EXPECT_GT(notifications.load(), 0);
  std::vector<uint32_t> after = ReadPixels(*surface);
  EXPECT_EQ(after, original);
}

// Two threads copying in opposite directions between the same two surfaces must not deadlock.
TEST(Threads, OppositeBlitsBetweenTwoSurfacesDoNotDeadlock) {
  auto first = MakePatternSurface(kSize, kSize, 1);
  auto second = MakePatternSurface(kSize, kSize, 1);
  const POINTL points[3] = {{0, 0}, {kSize, kSize}, {0, 0}};
  auto copyMany = [&](std::shared_ptr<PixelSurface> to, std::shared_ptr<PixelSurface> from) {
    HPS target = GpiCreateSurfacePS(to);
    HPS source = GpiCreateSurfacePS(from);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(GpiBitBlt(target, source, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    }
    GpiDestroyPS(target);
    GpiDestroyPS(source);
  };
  std::thread forth(copyMany, first, second);
  std::thread back(copyMany, second, first);
  forth.join();
  back.join();
  EXPECT_EQ(ReadPixels(*first), ReadPixels(*second));
}

// Handles are issued and released from several threads at once, each with its own spaces.
TEST(Threads, HandlesComeAndGoOnSeveralThreadsAtOnce) {
  auto work = [](uint32_t seed) {
    const DEVOPENSTRUC data{"Display", nullptr, nullptr, nullptr};
    const BITMAPINFOHEADER2 header = PictureHeader(16, 16);
    const BITMAPINFO2 info = PictureInfo(16, 16);
    const std::vector<BYTE> bits = PictureBits(16, 16, seed);
    auto window = std::make_shared<PixelSurface>(16, 16);
    const POINTL points[3] = {{0, 0}, {16, 16}, {0, 0}};
    for (int i = 0; i < 200; ++i) {
      HDC dc = DevOpenDC(nullptr, OD_MEMORY, "*", 4, &data, nullptr);
      HPS memoryPs = GpiCreatePS(nullptr, dc, nullptr, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
      HPS windowPs = GpiCreateSurfacePS(window);
      HBITMAP bitmap = GpiCreateBitmap(memoryPs, &header, CBM_INIT, bits.data(), &info);
      ASSERT_EQ(GpiSetBitmap(memoryPs, bitmap), nullptr);
      ASSERT_EQ(GpiBitBlt(windowPs, memoryPs, 3, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
      ASSERT_EQ(GpiSetBitmap(memoryPs, nullptr), bitmap);
      ASSERT_EQ(GpiDeleteBitmap(bitmap), 1);
      ASSERT_EQ(GpiDestroyPS(windowPs), 1);
      ASSERT_EQ(GpiDestroyPS(memoryPs), 1);
      ASSERT_EQ(DevCloseDC(dc), 1);
    }
    const POINTL corner{15, 15};
    HPS check = GpiCreateSurfacePS(window);
    EXPECT_EQ(GpiQueryPel(check, &corner), static_cast<LONG>(PatternPixel(15, 15, seed)));
    GpiDestroyPS(check);
  };
  std::vector<std::thread> threads;
  for (uint32_t seed = 0; seed < 4; ++seed) threads.emplace_back(work, seed);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
