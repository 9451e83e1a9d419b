#include "platform/gpi/pixel_surface.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelSurface, ResizeKeepsTheLowerLeftPartAndCountsEveryChangeOfSize) {
  PixelSurface surface(3, 2);
  std::lock_guard<std::mutex> guard(surface.mutex());
  const uint64_t initial = surface.resizeCount();
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) surface.row(y)[x] = 0x010000u * (y + 1) + x;

  surface.resize(3, 2);
  EXPECT_EQ(surface.resizeCount(), initial) << "the same size is no change";

  surface.resize(2, 1);
  surface.resize(3, 2);
  EXPECT_EQ(surface.resizeCount(), initial + 2);
  EXPECT_EQ(surface.pixel(0, 0), 0x010000u);
  EXPECT_EQ(surface.pixel(1, 0), 0x010001u);
  EXPECT_EQ(surface.pixel(2, 0), 0u) << "a pixel lost by the smaller size comes back as 0";
  EXPECT_EQ(surface.pixel(0, 1), 0u);

  surface.resize(-5, 4);
  EXPECT_EQ(surface.width(), 0);
  EXPECT_EQ(surface.height(), 4);
  EXPECT_FALSE(surface.contains(0, 0));
}

}  // namespace
