#include "scene/normal_index_cache.h"

#include <gtest/gtest.h>

#include <random>

#include "geom/normal_directions.h"

namespace {

int32_t Uncached(DensityGradient gradient, float zScale) {
  return DirectionIndex(VecNegate(NormalFromGradient(gradient, zScale)));
}

TEST(NormalIndexCache, GivesDirectionIndexOfTheOutwardNormalForEveryGradient) {
  BuildDirectionTable(32);
  NormalIndexCache cache{};
  ASSERT_TRUE(StartNormalIndexCache(cache));
  // More distinct gradients than the cache keeps, each asked twice at both plane spacings,
  // with the extremes of the range and the vanishing gradient among them.
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < 30000; ++i) {
      // (i mod 2551, i / 2551) differs for every i, so every gradient is new on the first pass.
      const DensityGradient gradient{i % 2551 - 1275, (i / 2551) * 97 % 2551 - 1275, (i * 7919) % 2551 - 1275};
      for (float zScale : {1.0f, 0.25f}) {
        ASSERT_EQ(OutwardNormalIndex(cache, gradient, zScale), Uncached(gradient, zScale))
            << gradient.dx << "," << gradient.dy << "," << gradient.dz << " at " << zScale;
      }
    }
  }
  const DensityGradient special[] = {{0, 0, 0}, {1275, 1275, 1275}, {-1275, -1275, -1275}, {0, 0, 1}, {-1, 0, 0}};
  for (const DensityGradient& gradient : special)
    for (int32_t repeat = 0; repeat < 2; ++repeat)
      EXPECT_EQ(OutwardNormalIndex(cache, gradient, 1.0f), Uncached(gradient, 1.0f));
  EXPECT_EQ(OutwardNormalIndex(cache, DensityGradient{0, 0, 0}, 1.0f), DirectionIndex(Vec3{-1, 0, 0}));
  EndNormalIndexCache(cache);
}

TEST(NormalIndexCache, IsPassedByWhenFullAndMostLookupsMiss) {
  BuildDirectionTable(32);
  auto gradient = [](int32_t i) { return DensityGradient{i % 200 - 100, i / 200 - 100, 7}; };
  // Every gradient new: the cache fills, and the look-ups after it all miss.
  // The first 20000 gradients, then the first 10000 again three times, then a few new ones:
  // most look-ups since the cache filled find their gradient.
  for (bool repeat : {false, true}) {
    NormalIndexCache cache{};
    ASSERT_TRUE(StartNormalIndexCache(cache));
    std::vector<int32_t> order;
    if (!repeat) {
      for (int32_t i = 0; i < 40000; ++i) order.push_back(i);
    } else {
      for (int32_t i = 0; i < 20000; ++i) order.push_back(i);
      for (int32_t r = 0; r < 3; ++r)
        for (int32_t i = 0; i < 10000; ++i) order.push_back(i);
      for (int32_t i = 20000; i < 22000; ++i) order.push_back(i);
    }
    for (int32_t i : order) ASSERT_EQ(OutwardNormalIndex(cache, gradient(i), 1.0f), Uncached(gradient(i), 1.0f)) << i;
    EXPECT_EQ(cache.passedBy, !repeat) << repeat;
    EndNormalIndexCache(cache);
  }
}

// The build's own normals: every small gradient, the face directions of thin parts, and
// gradients across the whole range, at both plane spacings and for the band counts the
// programs use; the quantisation without angles must give the angles' index for each.
TEST(NormalIndexCache, QuantisesEveryGradientAsTheAnglesDo) {
  std::vector<DensityGradient> gradients;
  for (int32_t dz = -24; dz <= 24; ++dz)
    for (int32_t dy = -24; dy <= 24; ++dy)
      for (int32_t dx = -24; dx <= 24; ++dx) gradients.push_back({dx, dy, dz});
  for (int32_t dz : {-255, 0, 255})
    for (int32_t dy : {-255, 0, 255})
      for (int32_t dx : {-255, 0, 255}) gradients.push_back({dx, dy, dz});
  std::mt19937 random(19);
  std::uniform_int_distribution<int32_t> component(-1275, 1275);
  for (int32_t i = 0; i < 200000; ++i) gradients.push_back({component(random), component(random), component(random)});
  for (int bands : {32, 64}) {
    BuildDirectionTable(bands);
    NormalIndexCache cache{};
    ASSERT_TRUE(StartNormalIndexCache(cache));
    for (const DensityGradient& gradient : gradients)
      for (float zScale : {1.0f, 0.25f}) {
        const Vec3 normal = VecNegate(NormalFromGradient(gradient, zScale));
        const int32_t angles = DirectionIndexByAngles(normal);
        ASSERT_EQ(DirectionIndex(normal), angles)
            << gradient.dx << "," << gradient.dy << "," << gradient.dz << " at " << zScale << ", " << bands << " bands";
        ASSERT_EQ(OutwardNormalIndex(cache, gradient, zScale), angles)
            << gradient.dx << "," << gradient.dy << "," << gradient.dz << " at " << zScale << ", " << bands << " bands";
      }
    EndNormalIndexCache(cache);
  }
  ReleaseDirectionTable();
}

}  // namespace
