// Voxel images opened as models: solid from the threshold, one colour, the clock's orientation.
#include "scene/voxel_image_model.h"

#include <gtest/gtest.h>

#include "scene/voxel_image.h"
#include "tests/scene/model_file_fixture.h"

namespace {

// A 3 x 2 x 2 image whose densities rise along x and differ by plane, so that a threshold
// picks out a known set.
std::vector<uint8_t> SmallImage() {
  std::vector<uint8_t> volume(3 * 2 * 2);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) volume[x + 3 * (y + 2 * z)] = static_cast<uint8_t>(100 * x + 10 * y + z);
  return volume;
}

ModelRead ReadImage(const std::string& name, const std::vector<uint8_t>& volume, int sizeX, int sizeY, int sizeZ,
                    const ModelReadOptions& options) {
  EXPECT_EQ(WriteVoxelImage(name.c_str(), "wb, type= memory", volume.data(), sizeX, sizeY, sizeZ), VI_OK);
  ModelRead read;
  read.read = ReadModelFile(name, options, read.model, read.reason);
  return read;
}

TEST(VoxelImageModel, DensitiesAtOrAboveTheThresholdAreSolidInTheOneColour) {
  ModelReadOptions options;
  options.colour = 0x00ABCDEF;
  const ModelRead read = ReadImage("image-model.img", SmallImage(), 3, 2, 2, options);
  ASSERT_TRUE(read.read) << read.reason;
  // Density 100 x + 10 y + z >= 128 holds for x = 2 only. Image (x, y, z) is model
  // (x, 1 - z, y): x to the right, rows up, planes towards the viewer.
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{2, 1, 0}, 1}, {{2, 1, 1}, 1}, {{2, 0, 0}, 1}, {{2, 0, 1}, 1}}));
  EXPECT_EQ(BoxOf(read.model), (ModelBox{2, 0, 0, 2, 1, 1}));
  EXPECT_EQ(read.model.palette[1], 0x00ABCDEFu);
  for (int i = 0; i < 256; ++i) {
    if (i != 1) {
      EXPECT_EQ(read.model.palette[i], 0u) << i;
    }
  }
}

TEST(VoxelImageModel, PlanesComeTowardsTheViewer) {
  // One solid voxel in the last plane (nearest the viewer, as the clock shows images) and one
  // in the top row of the first plane.
  std::vector<uint8_t> volume(2 * 3 * 4, 0);
  volume[0 + 2 * (0 + 3 * 3)] = 255;
  volume[1 + 2 * (2 + 3 * 0)] = 255;
  const ModelRead read = ReadImage("image-towards.img", volume, 2, 3, 4, {});
  ASSERT_TRUE(read.read) << read.reason;
  // Model y runs away from the viewer: the last plane is y 0, the first y 3.
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{0, 0, 0}, 1}, {{1, 3, 2}, 1}}));
}

TEST(VoxelImageModel, TheThresholdDecidesWhatIsSolid) {
  const std::pair<int32_t, size_t> cases[] = {{0, 12}, {1, 11}, {100, 8}, {111, 5}, {211, 1}, {212, 0}, {256, 0}};
  for (const auto& [threshold, solid] : cases) {
    ModelReadOptions options;
    options.threshold = threshold;
    const ModelRead read = ReadImage("image-threshold.img", SmallImage(), 3, 2, 2, options);
    EXPECT_EQ(VoxelsOf(read.model).size(), solid) << threshold;
    EXPECT_EQ(read.read, solid > 0) << threshold;
    if (solid == 0) {
      EXPECT_EQ(read.reason, "\"image-threshold.img\" has no voxel of density " + std::to_string(threshold) + " or more.");
    }
  }
}

TEST(VoxelImageModel, ABrokenImageGivesItsReasonAndAnEmptyModel) {
  std::vector<uint8_t> image(88 + 12, 200);
  uint8_t header[VoxelImageHeaderSize];
  EncodeVoxelImageHeader(MakeVoxelImageHeader(3, 2, 2), header);
  std::copy(header, header + 88, image.begin());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> shortBody(image.begin(), image.end() - 1);
  std::vector<uint8_t> shortHeader(image.begin(), image.begin() + 60);
  std::vector<uint8_t> wideBits = image;
  wideBits[20] = 16;
  std::vector<uint8_t> noSide = image;
  noSide[8] = 0;
  std::vector<uint8_t> huge = image;
  huge[17] = 0x10;  // Z = 4098
  const Case cases[] = {
      {"short-body.img", shortBody, "\"short-body.img\" is truncated: it ends before the voxels its header promises."},
      {"short-header.img", shortHeader, "\"short-header.img\" is truncated: it ends within the 88-byte header of a voxel image."},
      {"bits.img", wideBits, "\"bits.img\" is a voxel image of other than 8 bits per voxel."},
      {"no-side.img", noSide, "\"no-side.img\" is a voxel image with a side of no voxels."},
      {"huge.img", huge, "\"huge.img\" is a voxel image larger than the 1024 voxels a side or 16 Mi voxels in all that are read."},
  };
  for (const Case& c : cases) {
    const ModelRead read = ReadModelBytes(c.name, c.bytes);
    EXPECT_FALSE(read.read) << c.name;
    EXPECT_EQ(read.reason, c.reason);
    EXPECT_TRUE(ModelIsEmpty(read.model)) << c.name;
    EXPECT_EQ(BoxOf(read.model), (ModelBox{0, 0, 0, -1, -1, -1})) << c.name;
  }
}

TEST(VoxelImageModel, TheClocksOwnWriterAndTheModelReaderAgree) {
  // An image the program writes at start-up opens as a model with one voxel per solid density.
  std::vector<uint8_t> volume(40 * 30 * 5);
  size_t solid = 0;
  for (size_t i = 0; i < volume.size(); ++i) {
    volume[i] = static_cast<uint8_t>((i * 37) % 251);
    solid += volume[i] >= 44;
  }
  ModelReadOptions options;
  options.threshold = 44;
  const ModelRead read = ReadImage("image-agree.img", volume, 40, 30, 5, options);
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(VoxelsOf(read.model).size(), solid);
}

}  // namespace
