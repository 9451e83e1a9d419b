#include "render/projection/splat_drawers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "render/frame/display_surface.h"
#include "render/frame/frame_tiles.h"
#include "render/vector_way.h"
#include "tests/render/render_fixture.h"

namespace {

// Random anchors in and around a 96 x 96 buffer, at depths drawn from a few values so that
// equal depths (the first drawn stays) are common.
std::vector<SplatAnchor> RandomAnchors(uint32_t seed, int count, SplatSize splat) {
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const float depths[] = {-5.0f, 0.0f, 1.5f, 1.5f, 7.25f, 100.0f};
  std::vector<SplatAnchor> anchors;
  for (int i = 0; i < count; ++i) {
    const float z = depths[uniform(0, 5)];
    const uint32_t tag = 0x0A000000u | static_cast<uint32_t>(i);
    anchors.push_back(SplatAnchor{uniform(-splat.width - 2, 98), uniform(-splat.height - 2, 98),
                                  uint64_t{tag} << 32 | std::bit_cast<uint32_t>(z)});
  }
  return anchors;
}

// Anchors along rows of voxels, as a plane gives them: small steps to the right (sometimes to
// the left, sometimes none), now and then a step up or down a row or a jump elsewhere.
std::vector<SplatAnchor> RowAnchors(uint32_t seed, int count) {
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int steps[] = {0, 1, 2, 3, 3, 3, 4, 5, 8, 9, 16, -3};
  const float depths[] = {-5.0f, 0.0f, 1.5f, 1.5f, 7.25f, 100.0f};
  std::vector<SplatAnchor> anchors;
  int32_t x = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    if (i % 40 == 0 || x > 100) {
      x = uniform(-12, 90);
      y = uniform(-12, 98);
    }
    x += steps[uniform(0, 11)];
    if (uniform(0, 9) == 0) y += uniform(-1, 1);
    const uint32_t tag = 0x0B000000u | static_cast<uint32_t>(i);
    anchors.push_back(
        SplatAnchor{x, y, uint64_t{tag} << 32 | std::bit_cast<uint32_t>(depths[uniform(0, 5)])});
  }
  return anchors;
}

// Anchors of ring-shaped planes: each row of voxels gives one near each of the ring's two
// ends, and the next row comes back near both; the ends lie far apart, close together (the
// splats of the two ends then share chunks) or on the same place.
std::vector<SplatAnchor> RingAnchors(uint32_t seed, int count) {
  std::mt19937 random(seed);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const float depths[] = {-5.0f, 0.0f, 1.5f, 1.5f, 7.25f, 100.0f};
  std::vector<SplatAnchor> anchors;
  int32_t left = 0, gap = 0, y = 0;
  for (int i = 0; i < count; ++i) {
    if (i % 30 == 0) {
      left = uniform(-12, 60);
      gap = uniform(0, 40);
      y = uniform(-12, 98);
    }
    if (i % 2 == 0) {
      left += uniform(-2, 2);
      gap += uniform(-3, 3);
      y += uniform(-1, 1);
    }
    const uint32_t tag = 0x0C000000u | static_cast<uint32_t>(i);
    anchors.push_back(SplatAnchor{i % 2 == 0 ? left : left + gap, y + uniform(0, 1) * (i % 2),
                                  uint64_t{tag} << 32 |
                                      std::bit_cast<uint32_t>(depths[uniform(0, 5)])});
  }
  return anchors;
}

// The pixels a drawer leaves after drawing the anchors within the band, and the tile marks.
struct Picture {
  std::vector<FramePixel> pixels;
  std::vector<uint8_t> marks;
};

std::vector<uint8_t> Marks(const TileMarks& tiles) {
  return std::vector<uint8_t>(tiles.marks, tiles.marks + tiles.columns * tiles.rows);
}

// A buffer whose pixels differ from their neighbours, each tag its own and the depths among
// those of the anchors, so that a pixel moved, lost or written twice shows.
void FillWithPattern(Renderer& renderer) {
  const float depths[] = {-100.0f, 1.5f, 0.0f, 7.25f, -3.0f};
  const BufferSize& size = renderer.size;
  for (int32_t y = 0; y < size.height; ++y) {
    for (int32_t x = 0; x < size.width; ++x) {
      renderer.frame.pixels[y * size.width + x] =
          FramePixel{depths[(x * 3 + y * 7) % 5], 0x0D000000u | static_cast<uint32_t>(y << 8 | x)};
    }
  }
}

Picture Drawn(AnchorDrawer draw, SplatSize splat, const std::vector<SplatAnchor>& anchors,
              int32_t bottom, int32_t top) {
  auto renderer = std::make_unique<Renderer>();
  UseFrameBuffer(*renderer, 64, 64);  // 96 x 96
  FillWithPattern(*renderer);
  const BufferSize& size = renderer->size;
  FramePixel* frame = renderer->frame.pixels;
  const SplatTarget target{frame, size.width, size.height, splat, renderer->frame.tiles};
  draw(target, anchors.data(), static_cast<int32_t>(anchors.size()), bottom, top);
  return Picture{std::vector<FramePixel>(frame, frame + size.width * size.height),
                 Marks(renderer->frame.tiles)};
}

// The same pixels drawn one at a time by the rules, with nothing of the drawers; marked, the
// tiles that a splat's pixels within the band touch.
Picture Expected(SplatSize splat, const std::vector<SplatAnchor>& anchors, int32_t bottom,
                 int32_t top) {
  auto renderer = std::make_unique<Renderer>();
  UseFrameBuffer(*renderer, 64, 64);
  FillWithPattern(*renderer);
  const int32_t width = renderer->size.width;
  const FramePixel* frame = renderer->frame.pixels;
  const TileMarks& tiles = renderer->frame.tiles;
  Picture picture{std::vector<FramePixel>(frame, frame + width * renderer->size.height),
                  Marks(tiles)};
  for (const SplatAnchor& a : anchors) {
    const float z = std::bit_cast<float>(static_cast<uint32_t>(a.packed));
    for (int32_t y = a.y; y < a.y + splat.height; ++y) {
      for (int32_t x = a.x; x < a.x + splat.width; ++x) {
        if (x < 0 || x >= width || y < bottom || y >= top) continue;
        picture.marks[y / TileRows * tiles.columns + x / TileWidth] = 1;
        FramePixel& pixel = picture.pixels[y * width + x];
        if (z > pixel.depth) pixel = FramePixel{z, static_cast<uint32_t>(a.packed >> 32)};
      }
    }
  }
  return picture;
}

bool SamePixels(const std::vector<FramePixel>& a, const std::vector<FramePixel>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

void ExpectSame(const Picture& drawn, const Picture& expected) {
  EXPECT_TRUE(SamePixels(drawn.pixels, expected.pixels));
  EXPECT_EQ(drawn.marks, expected.marks);
}

TEST(SplatDrawers, EveryWayDrawsTheSplatsOfTheRulesWithinTheBandAndMarksTheirTiles) {
  // Splats of up to 9 x 8 pixels (AVX-512) or 5 x 6 (AVX2) are drawn through registers,
  // others not: the sizes at and beyond those edges.
  const SplatSize sizes[] = {{4, 2, false},  {9, 8, false},   {9, 9, false},  {10, 5, false},
                             {1, 1, true},   {2, 2, false},   {3, 3, false},  {4, 4, false},
                             {5, 5, false},  {5, 6, false},   {5, 7, false},  {6, 6, false},
                             {2, 3, false},  {6, 5, false},   {8, 1, false},  {9, 2, false},
                             {14, 13, false}, {18, 17, false}, {25, 3, false}, {33, 2, false},
                             {70, 4, false}};
  // The whole buffer, a band inside it, and bands at its bottom and top edges.
  const std::pair<int32_t, int32_t> bands[] = {{0, 96}, {17, 40}, {0, 1}, {95, 96}};
  for (const SplatSize& splat : sizes) {
    for (auto [bottom, top] : bands) {
      SCOPED_TRACE(testing::Message() << "splat " << splat.width << " x " << splat.height
                                      << ", rows " << bottom << ".." << top);
      for (const auto& anchors : {RandomAnchors(splat.width * 131u + splat.height, 400, splat),
                                  RowAnchors(splat.width * 17u + splat.height, 600),
                                  RingAnchors(splat.width * 29u + splat.height, 600)}) {
        const auto expected = Expected(splat, anchors, bottom, top);
        ExpectSame(Drawn(PlainAnchorDrawer(splat), splat, anchors, bottom, top), expected);
        for (VectorWay way : AllVectorWays) {
          if (!ForceVectorWay(way)) continue;  // a way the machine lacks
          SCOPED_TRACE(VectorWayName(way));
          ExpectSame(Drawn(ChooseAnchorDrawer(splat), splat, anchors, bottom, top), expected);
        }
        StopForcingVectorWay();
      }
    }
  }
}

TEST(SplatDrawers, EachVectorWayHasItsDrawerForWideSplatsAndNoneForOnePixel) {
  const SplatSize wide{4, 4, false}, onePixel{1, 1, true};
  struct Way {
    VectorWay way;
    AnchorDrawer (*drawer)(const SplatSize&);
  };
  const Way ways[] = {{VectorWay::Avx2, Avx2AnchorDrawer}, {VectorWay::Avx512, Avx512AnchorDrawer}};
  int tested = 0;
  for (const Way& w : ways) {
    if (!ForceVectorWay(w.way)) continue;  // a way the machine lacks
    SCOPED_TRACE(VectorWayName(w.way));
    ++tested;
    EXPECT_NE(w.drawer(wide), nullptr);
    EXPECT_EQ(ChooseAnchorDrawer(wide), w.drawer(wide));
    EXPECT_EQ(w.drawer(onePixel), nullptr);
    // The other vector way's drawer stands aside.
    for (const Way& other : ways) {
      if (other.way != w.way) {
        EXPECT_EQ(other.drawer(wide), nullptr);
      }
    }
  }
  ASSERT_TRUE(ForceVectorWay(VectorWay::Plain));
  EXPECT_EQ(Avx2AnchorDrawer(wide), nullptr);
  EXPECT_EQ(Avx512AnchorDrawer(wide), nullptr);
  EXPECT_EQ(ChooseAnchorDrawer(wide), PlainAnchorDrawer(wide));
  StopForcingVectorWay();
  if (tested == 0) GTEST_SKIP() << "this machine has no vector way";
}

}  // namespace
