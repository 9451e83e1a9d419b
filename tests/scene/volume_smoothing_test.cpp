/*
 * Checks SmoothVolume, which replaces each voxel off the faces by a weighted mean of its 3 x 3 x 3
 * box and gives zero on the faces. The centre weighs 4 and its 26 neighbours 1 each, so the sum is
 * divided by 30 and rounded down. Simple inputs with results known by hand come first; the last
 * test recomputes the sum directly for noisy boxes.
 */
#include "scene/volume_smoothing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Volumes {
  Volumes(int32_t x, int32_t y, int32_t z)
      : sizeX(x), sizeY(y), sizeZ(z), input(size_t(x) * y * z, 0), output(size_t(x) * y * z, 0) {}
  // x runs fastest, then y, then z: in a 9 x 8 x 7 volume (4, 3, 3) is 4 + 9 * (3 + 8 * 3) = 247.
  size_t index(int32_t x, int32_t y, int32_t z) const { return x + size_t(sizeX) * (y + size_t(sizeY) * z); }
  int32_t smooth() { return SmoothVolume(input.data(), output.data(), sizeX, sizeY, sizeZ); }
  int32_t sizeX, sizeY, sizeZ;
  std::vector<uint8_t> input, output;
};

TEST(VolumeSmoothing, LoneVoxelSpreadsOneThirtiethAroundAndKeepsFourThirtieths) {
  // Chosen around the rounding: 255 gives 34 at the centre and 8 around, 30 gives 4 and 1, 29
  // gives 3 and 0, and 8 gives 1 and 0.
  const uint8_t values[] = {255, 29, 30, 100, 8};
  for (uint8_t v : values) {
    Volumes volumes(9, 8, 7);
    volumes.input[volumes.index(4, 3, 3)] = v;
    ASSERT_EQ(volumes.smooth(), 0);
    for (int32_t z = 0; z < 7; ++z) {
      for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
          const bool centre = x == 4 && y == 3 && z == 3;
          const bool around = std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1 && std::abs(z - 3) <= 1;
          const int32_t expected = centre ? 4 * v / 30 : around ? v / 30 : 0;
          EXPECT_EQ(volumes.output[volumes.index(x, y, z)], expected) << int(v) << " at " << x << "," << y << "," << z;
        }
      }
    }
  }
}

TEST(VolumeSmoothing, UniformVolumeStaysUniformInsideAndItsFacesBecomeZero) {
  Volumes volumes(6, 5, 4);
  std::fill(volumes.input.begin(), volumes.input.end(), 255);
  ASSERT_EQ(volumes.smooth(), 0);
  for (int32_t z = 0; z < 4; ++z) {
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        // Inside, 30 * 255 / 30 gives 255 back, so the weights add up to exactly 30 and nothing
        // overflows a byte.
        const bool face = x == 0 || x == 5 || y == 0 || y == 4 || z == 0 || z == 3;
        EXPECT_EQ(volumes.output[volumes.index(x, y, z)], face ? 0 : 255) << x << "," << y << "," << z;
      }
    }
  }
}

TEST(VolumeSmoothing, VoxelOnAFaceIsZeroAfterwardsAndOnlyItsInnerNeighboursGetWeight) {
  Volumes volumes(8, 8, 8);
  volumes.input[volumes.index(0, 4, 4)] = 255;
  ASSERT_EQ(volumes.smooth(), 0);
  EXPECT_EQ(volumes.output[volumes.index(0, 4, 4)], 0);
  // 255 / 30 rounds down to 8. The face voxel still counts as input for its neighbours although
  // its own output is zero.
  EXPECT_EQ(volumes.output[volumes.index(1, 4, 4)], 8);
  EXPECT_EQ(volumes.output[volumes.index(1, 3, 5)], 8);
  EXPECT_EQ(volumes.output[volumes.index(2, 4, 4)], 0);
}

TEST(VolumeSmoothing, VolumesThinnerThanThreeVoxelsAreLeftAllZero) {
  // With a side of 1 or 2 every voxel lies on a face, so no full box fits around any of them.
  const int32_t sizes[][3] = {{5, 5, 2}, {5, 2, 5}, {2, 5, 5}, {5, 5, 1}, {3, 3, 3}};
  for (const auto& size : sizes) {
    Volumes volumes(size[0], size[1], size[2]);
    std::fill(volumes.input.begin(), volumes.input.end(), 200);
    ASSERT_EQ(volumes.smooth(), 0);
    int32_t written = 0;
    for (size_t i = 0; i < volumes.output.size(); ++i) written += volumes.output[i] != 0;
    // 3 x 3 x 3 has exactly one voxel off the faces.
    EXPECT_EQ(written, size[0] == 3 ? 1 : 0) << size[0] << "x" << size[1] << "x" << size[2];
  }
}

struct NoiseCase {
  const char* name;
  int32_t x0, x1, y0, y1, z0, z1;  // the noisy box, inclusive; zero elsewhere
};

TEST(VolumeSmoothing, MatchesTheWeightedBoxSumEverywhere) {
  const NoiseCase cases[] = {
      {"whole volume", 0, 12, 0, 10, 0, 8},
      {"small blob off centre", 8, 9, 2, 3, 5, 5},
      {"blob in a corner", 0, 1, 0, 1, 0, 1},
      {"first plane only", 0, 12, 0, 10, 0, 0},
      {"last column only", 12, 12, 0, 10, 0, 8},
  };
  for (const NoiseCase& c : cases) {
    Volumes volumes(13, 11, 9);
    // Reset for each case, so that a failure repeats whichever cases run before it. The unsigned
    // arithmetic wraps, and the top byte of the state becomes the voxel.
    uint32_t state = 12345;
    for (int32_t z = c.z0; z <= c.z1; ++z)
      for (int32_t y = c.y0; y <= c.y1; ++y)
        for (int32_t x = c.x0; x <= c.x1; ++x) {
          state = state * 1664525u + 1013904223u;
          volumes.input[volumes.index(x, y, z)] = static_cast<uint8_t>(state >> 24);
        }
    ASSERT_EQ(volumes.smooth(), 0);
    for (int32_t z = 0; z < 9; ++z) {
      for (int32_t y = 0; y < 11; ++y) {
        for (int32_t x = 0; x < 13; ++x) {
          int32_t expected = 0;
          if (x > 0 && x < 12 && y > 0 && y < 10 && z > 0 && z < 8) {
            // Three here and one more from the box loop, where all offsets are zero, make the
            // centre's weight of 4.
            int32_t sum = 3 * volumes.input[volumes.index(x, y, z)];
            for (int32_t dz = -1; dz <= 1; ++dz)
              for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) sum += volumes.input[volumes.index(x + dx, y + dy, z + dz)];
            expected = sum / 30;
          }
          ASSERT_EQ(volumes.output[volumes.index(x, y, z)], expected) << c.name << " at " << x << "," << y << "," << z;
        }
      }
    }
  }
}

}  // namespace
