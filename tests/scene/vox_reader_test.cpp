// Reading .vox files that the writer makes: models as the scene graph places them, palettes,
// hidden parts, skipped chunks, and what overlapping or empty voxels become.
#include "scene/vox_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "scene/vox_default_palette.h"
#include "tests/scene/model_file_fixture.h"

namespace {

using Position = std::array<int32_t, 3>;

// Four voxels that tell every axis and its direction apart, in a box with an even x (2), an
// odd y (3) and an even z (4) side: colour 1 at the origin and 2, 3, 4 one step along x and at
// the far ends of y and z.
VoxWriterModel MarkerModel() {
  return WriterModel({2, 3, 4}, {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 2, 0, 3}, {0, 0, 3, 4}});
}

VoxWriterScene PlacedScene(std::vector<VoxWriterModel> models, const std::vector<VoxPlacement>& placements) {
  VoxWriterScene scene;
  scene.models = std::move(models);
  PlaceVoxWriterModels(scene, placements);
  return scene;
}

TEST(VoxReader, WithoutASceneGraphVoxelsKeepTheirCoordinatesAndTheDefaultPalette) {
  VoxWriterScene scene;
  scene.models = {MarkerModel()};
  const ModelRead read = ReadVoxScene("plain.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(read.reason, "");
  EXPECT_EQ(VoxelsOf(read.model),
            (VoxelsByPosition{{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{0, 2, 0}, 3}, {{0, 0, 3}, 4}}));
  EXPECT_EQ(BoxOf(read.model), (ModelBox{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(read.model.palette, DefaultVoxPalette());
}

TEST(VoxReader, DefaultPaletteIsTheFormatsTable) {
  // Entries of the format's published default table, as 0x00RRGGBB.
  const std::array<uint32_t, 256>& palette = DefaultVoxPalette();
  const std::pair<int, uint32_t> entries[] = {
      {0, 0x000000},   {1, 0xFFFFFF},   {2, 0xFFFFCC},   {7, 0xFFCCFF},   {37, 0xCCFFFF}, {100, 0x993366},
      {215, 0x000033}, {216, 0xEE0000}, {225, 0x110000}, {226, 0x00EE00}, {236, 0x0000EE}, {245, 0x000011},
      {246, 0xEEEEEE}, {255, 0x111111}};
  for (const auto& [index, colour] : entries) EXPECT_EQ(palette[index], colour) << "index " << index;
}

TEST(VoxReader, TheRgbaChunkGivesColourIndexIPlusOneItsEntryI) {
  VoxWriterScene scene;
  scene.models = {MarkerModel()};
  scene.hasPalette = true;
  auto colourOf = [](uint32_t i) { return i << 16 | (255 - i) << 8 | (i * 7 & 0xFF); };
  for (uint32_t i = 1; i < 256; ++i) scene.palette[i] = colourOf(i);
  const ModelRead read = ReadVoxScene("palette.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(read.model.palette[0], 0u);
  for (uint32_t i = 1; i < 256; ++i) EXPECT_EQ(read.model.palette[i], colourOf(i)) << i;
}

TEST(VoxReader, VersionTwoHundredReadsAlike) {
  VoxWriterScene scene = PlacedScene({MarkerModel()}, {{0, VoxIdentityRotationByte, {0, 0, 0}}});
  const ModelRead version150 = ReadVoxScene("v150.vox", scene);
  scene.version = 200;
  const ModelRead version200 = ReadVoxScene("v200.vox", scene);
  ASSERT_TRUE(version150.read && version200.read) << version150.reason << version200.reason;
  EXPECT_EQ(VoxelsOf(version150.model), VoxelsOf(version200.model));
}

// The marker model placed at (10, -20, 30) by one rotation byte, and where its four voxels
// land, worked out by hand from the matrix and the pivot at size / 2 = (1, 1, 2): a voxel at
// offset o from the pivot lands at o along an axis whose sign is kept and at -o - 1 along one
// that is negated, so the odd y side (-1..1 about the pivot) moves to -2..0 when negated.
struct RotationCase {
  const char* name;
  uint8_t rotation;
  Position colour1, colour2, colour3, colour4;  // relative to the translation
};

const RotationCase RotationCases[] = {
    // identity: the offsets themselves
    {"identity", 4, {-1, -1, -2}, {0, -1, -2}, {-1, 1, -2}, {-1, -1, 1}},
    // diag(-1, -1, 1): half a turn about z
    {"half_turn_z", 52, {0, 0, -2}, {-1, 0, -2}, {0, -2, -2}, {0, 0, 1}},
    // rows (0 -1 0), (1 0 0), (0 0 1): a quarter turn about z, x onto y
    {"quarter_turn_z", 17, {0, -1, -2}, {0, 0, -2}, {-2, -1, -2}, {0, -1, 1}},
    // diag(-1, 1, 1): the mirror image in x
    {"mirror_x", 20, {0, -1, -2}, {-1, -1, -2}, {0, 1, -2}, {0, -1, 1}},
    // rows (1 0 0), (0 0 -1), (0 1 0): a quarter turn about x, y onto z
    {"quarter_turn_x", 40, {-1, 1, -1}, {0, 1, -1}, {-1, 1, 1}, {-1, -2, -1}},
    // rows (0 1 0), (0 0 -1), (-1 0 0): the format's own example, byte 105
    {"documented_example", 105, {-1, 1, 0}, {-1, 1, -1}, {1, 1, 0}, {-1, -2, 0}},
};

class VoxRotationPlacement : public testing::TestWithParam<RotationCase> {};

TEST_P(VoxRotationPlacement, PutsEachVoxelWhereTheTurnAboutThePivotTakesIt) {
  const RotationCase& c = GetParam();
  const Position t{10, -20, 30};
  const ModelRead read =
      ReadVoxScene(std::string(c.name) + ".vox", PlacedScene({MarkerModel()}, {{0, c.rotation, t}}));
  ASSERT_TRUE(read.read) << read.reason;
  auto at = [&](const Position& p) { return Position{p[0] + t[0], p[1] + t[1], p[2] + t[2]}; };
  EXPECT_EQ(VoxelsOf(read.model),
            (VoxelsByPosition{{at(c.colour1), 1}, {at(c.colour2), 2}, {at(c.colour3), 3}, {at(c.colour4), 4}}));
}

INSTANTIATE_TEST_SUITE_P(Bytes, VoxRotationPlacement, testing::ValuesIn(RotationCases),
                         [](const testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

TEST(VoxReader, AnEvenSidedModelTurnsWithinItsOwnBox) {
  // A full 4 x 2 x 2 block: every turn that keeps the axes' lengths in place keeps the block.
  std::vector<VoxWriterVoxel> voxels;
  for (uint8_t z = 0; z < 2; ++z)
    for (uint8_t y = 0; y < 2; ++y)
      for (uint8_t x = 0; x < 4; ++x) voxels.push_back({x, y, z, 1});
  for (uint8_t rotation : {uint8_t{4}, uint8_t{52}, uint8_t{20}, uint8_t{116}}) {
    const ModelRead read = ReadVoxScene("block.vox", PlacedScene({WriterModel({4, 2, 2}, voxels)}, {{0, rotation, {0, 0, 0}}}));
    ASSERT_TRUE(read.read) << read.reason;
    EXPECT_EQ(VoxelsOf(read.model).size(), 16u);
    EXPECT_EQ(BoxOf(read.model), (ModelBox{-2, -1, -1, 1, 0, 0})) << "rotation " << int{rotation};
  }
}

TEST(VoxReader, TransformsComposeThroughTheWholeChain) {
  // root: a quarter turn about z and (100, 0, 0); under its group a transform of (10, 0, 0)
  // over a one-voxel model, and one more group and transform of (0, 0, 5) over another. The
  // inner translations turn with the root: (10, 0, 0) becomes (0, 10, 0).
  VoxWriterScene scene;
  scene.models = {WriterModel({1, 1, 1}, {{0, 0, 0, 7}}), WriterModel({1, 1, 1}, {{0, 0, 0, 9}})};
  scene.nodes = {
      VoxTransformNode(1, 17, {100, 0, 0}),
      VoxGroupNode({2, 4}),
      VoxTransformNode(3, VoxIdentityRotationByte, {10, 0, 0}),
      VoxShapeNode(0),
      VoxTransformNode(5, 40, {0, 0, 5}),
      VoxGroupNode({6}),
      VoxTransformNode(7, VoxIdentityRotationByte, {0, 3, 0}),
      VoxShapeNode(1),
  };
  const ModelRead read = ReadVoxScene("chain.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  // Model 0: the unit cube at the pivot turns about z to x -1..0, at (100 - 1, 10, 0).
  // Model 1: (0, 3, 0) under the quarter turn about x becomes (0, 0, 3), plus (0, 0, 5) makes
  // (0, 0, 8), which the root's turn keeps: (100, 0, 8). The two turns together take x to y,
  // y to z and z to x, negating no axis, so the cube stays where it is. Composing the turns the
  // other way round would negate two axes and land it at (99, -1, 8); adding the translations
  // unturned would put it at (100, 3, 5).
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{99, 10, 0}, 7}, {{100, 0, 8}, 9}}));
}

TEST(VoxReader, FrameZeroIsTheFirstFrameAndTheFirstModelOfAShape) {
  VoxWriterScene scene = PlacedScene({MarkerModel(), WriterModel({1, 1, 1}, {{0, 0, 0, 5}})},
                                     {{0, VoxIdentityRotationByte, {0, 0, 0}}});
  scene.nodes[2].frames.push_back({{"_t", "50 50 50"}, {"_f", "10"}});
  scene.nodes[3].models = {1, 0};
  const ModelRead read = ReadVoxScene("frames.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{0, 0, 0}, 5}}));
}

TEST(VoxReader, SeveralPlacedModelsMakeOneScene) {
  const ModelRead read = ReadVoxScene(
      "several.vox", PlacedScene({MarkerModel(), WriterModel({1, 1, 1}, {{0, 0, 0, 8}})},
                                 {{0, VoxIdentityRotationByte, {0, 0, 0}}, {1, 17, {-40, 7, 3}}, {0, 52, {20, 0, 0}}}));
  ASSERT_TRUE(read.read) << read.reason;
  const VoxelsByPosition voxels = VoxelsOf(read.model);
  EXPECT_EQ(voxels.size(), 9u);
  EXPECT_EQ(voxels.at({-1, -1, -2}), 1);
  EXPECT_EQ(voxels.at({-41, 7, 3}), 8);
  EXPECT_EQ(voxels.at({19, 0, -2}), 2);
  EXPECT_EQ(BoxOf(read.model), (ModelBox{-41, -2, -2, 20, 7, 3}));
}

TEST(VoxReader, HiddenNodesGroupsAndLayersAreLeftOut) {
  const VoxWriterModel dot = WriterModel({1, 1, 1}, {{0, 0, 0, 1}});
  VoxWriterScene scene = PlacedScene({dot}, {{0, VoxIdentityRotationByte, {0, 0, 0}},
                                             {0, VoxIdentityRotationByte, {1, 0, 0}, /*hidden=*/true},
                                             {0, VoxIdentityRotationByte, {2, 0, 0}, false, /*layer=*/1},
                                             {0, VoxIdentityRotationByte, {3, 0, 0}, false, /*layer=*/0}});
  scene.layers = {false, true};
  // A hidden group under the root's group, holding one more model.
  scene.nodes[1].children.push_back(10);
  scene.nodes.push_back(VoxGroupNode({11}));
  scene.nodes.back().attributes = {{"_hidden", "1"}};
  scene.nodes.push_back(VoxTransformNode(12, VoxIdentityRotationByte, {4, 0, 0}));
  scene.nodes.push_back(VoxShapeNode(0));
  const ModelRead read = ReadVoxScene("hidden.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{0, 0, 0}, 1}, {{3, 0, 0}, 1}}));
}

TEST(VoxReader, ChunksItDoesNotNeedAreSkippedBySize) {
  VoxWriterScene scene = PlacedScene({MarkerModel()}, {{0, 17, {3, 4, 5}}});
  scene.hasPalette = true;
  scene.palette[1] = 0x123456;
  const ModelRead plain = ReadVoxScene("unskipped.vox", scene);
  std::vector<uint8_t> content;
  AppendVoxInt32(content, 1);
  AppendVoxDict(content, {{"_type", "_metal"}, {"_weight", "0.5"}});
  const std::vector<uint8_t> nested = VoxChunkBytes("SIZE", {9, 9, 9});
  for (const char* id : {"MATL", "MATT", "rOBJ", "rCAM", "NOTE", "IMAP", "PACK", "LAYR", "zzzz"})
    scene.extraChunks.push_back(VoxChunkBytes(*reinterpret_cast<const char(*)[5]>(id), content));
  // An unknown chunk with children of its own, one of them looking like a model.
  scene.extraChunks.push_back(VoxChunkBytes("QQQQ", {1, 2, 3}, nested));
  const ModelRead skipped = ReadVoxScene("skipped.vox", scene);
  ASSERT_TRUE(plain.read && skipped.read) << plain.reason << skipped.reason;
  EXPECT_EQ(VoxelsOf(skipped.model), VoxelsOf(plain.model));
  EXPECT_EQ(skipped.model.palette, plain.model.palette);
}

TEST(VoxReader, WhereVoxelsMeetTheLastOneWins) {
  // Within one model the later entry wins; across models the one placed later.
  VoxWriterScene scene = PlacedScene(
      {WriterModel({1, 1, 2}, {{0, 0, 0, 3}, {0, 0, 1, 4}, {0, 0, 0, 5}}), WriterModel({1, 1, 1}, {{0, 0, 0, 6}})},
      {{0, VoxIdentityRotationByte, {0, 0, 1}}, {1, VoxIdentityRotationByte, {0, 0, 1}}});
  const ModelRead read = ReadVoxScene("overlap.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  // Model 0's pivot is z = 1: its z 0 lands at 0 and its z 1 at 1, where model 1 lands too.
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{0, 0, 0}, 5}, {{0, 0, 1}, 6}}));
}

TEST(VoxReader, VoxelsListedInTurnAlongARowReadAsEachAlone) {
  // Entries that follow one another along x fill neighbouring cells; a row's end, an empty
  // entry, a repeated cell or a later entry each breaks or overrides such a run.
  const struct {
    const char* what;
    std::array<int32_t, 3> size;
    std::vector<VoxWriterVoxel> voxels;
    VoxelsByPosition expected;
  } cases[] = {
      {"a row of seven",
       {8, 2, 3},
       {{0, 1, 2, 1}, {1, 1, 2, 2}, {2, 1, 2, 3}, {3, 1, 2, 4}, {4, 1, 2, 5}, {5, 1, 2, 6}, {6, 1, 2, 7}},
       {{{0, 1, 2}, 1}, {{1, 1, 2}, 2}, {{2, 1, 2}, 3}, {{3, 1, 2}, 4}, {{4, 1, 2}, 5}, {{5, 1, 2}, 6}, {{6, 1, 2}, 7}}},
      {"across the end of a row",
       {256, 2, 1},
       {{253, 0, 0, 1}, {254, 0, 0, 2}, {255, 0, 0, 3}, {0, 1, 0, 4}, {1, 1, 0, 5}},
       {{{253, 0, 0}, 1}, {{254, 0, 0}, 2}, {{255, 0, 0}, 3}, {{0, 1, 0}, 4}, {{1, 1, 0}, 5}}},
      {"an empty entry within",
       {4, 1, 1},
       {{1, 0, 0, 9}, {0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 3}, {3, 0, 0, 4}},
       {{{0, 0, 0}, 1}, {{1, 0, 0}, 9}, {{2, 0, 0}, 3}, {{3, 0, 0}, 4}}},
      {"a cell twice",
       {4, 1, 1},
       {{0, 0, 0, 1}, {1, 0, 0, 2}, {1, 0, 0, 3}, {2, 0, 0, 4}, {3, 0, 0, 5}},
       {{{0, 0, 0}, 1}, {{1, 0, 0}, 3}, {{2, 0, 0}, 4}, {{3, 0, 0}, 5}}},
      {"a run overridden after",
       {4, 1, 1},
       {{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}, {3, 0, 0, 4}, {2, 0, 0, 8}},
       {{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{2, 0, 0}, 8}, {{3, 0, 0}, 4}}},
      {"a row of nineteen, each its own colour",
       {24, 2, 1},
       {{1, 1, 0, 1},  {2, 1, 0, 2},  {3, 1, 0, 3},  {4, 1, 0, 4},  {5, 1, 0, 5},  {6, 1, 0, 6},  {7, 1, 0, 7},
        {8, 1, 0, 8},  {9, 1, 0, 9},  {10, 1, 0, 10}, {11, 1, 0, 11}, {12, 1, 0, 12}, {13, 1, 0, 13},
        {14, 1, 0, 14}, {15, 1, 0, 15}, {16, 1, 0, 16}, {17, 1, 0, 17}, {18, 1, 0, 18}, {19, 1, 0, 19}},
       {{{1, 1, 0}, 1},   {{2, 1, 0}, 2},   {{3, 1, 0}, 3},   {{4, 1, 0}, 4},   {{5, 1, 0}, 5},
        {{6, 1, 0}, 6},   {{7, 1, 0}, 7},   {{8, 1, 0}, 8},   {{9, 1, 0}, 9},   {{10, 1, 0}, 10},
        {{11, 1, 0}, 11}, {{12, 1, 0}, 12}, {{13, 1, 0}, 13}, {{14, 1, 0}, 14}, {{15, 1, 0}, 15},
        {{16, 1, 0}, 16}, {{17, 1, 0}, 17}, {{18, 1, 0}, 18}, {{19, 1, 0}, 19}}},
      {"an empty entry among eight",
       {10, 1, 1},
       {{5, 0, 0, 9}, {0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}, {3, 0, 0, 4}, {4, 0, 0, 5}, {5, 0, 0, 0},
        {6, 0, 0, 7}, {7, 0, 0, 8}, {8, 0, 0, 10}},
       {{{0, 0, 0}, 1}, {{1, 0, 0}, 2}, {{2, 0, 0}, 3}, {{3, 0, 0}, 4}, {{4, 0, 0}, 5}, {{5, 0, 0}, 9},
        {{6, 0, 0}, 7}, {{7, 0, 0}, 8}, {{8, 0, 0}, 10}}},
  };
  for (const auto& c : cases) {
    VoxWriterScene scene;
    scene.models = {WriterModel(c.size, c.voxels)};
    const ModelRead read = ReadVoxScene("row.vox", scene);
    ASSERT_TRUE(read.read) << c.what << ": " << read.reason;
    EXPECT_EQ(VoxelsOf(read.model), c.expected) << c.what;
  }
  // Across a row's end again, in a box wider than the row: another model lies beside it.
  const ModelRead wide = ReadVoxScene(
      "wide-row.vox",
      PlacedScene({WriterModel({256, 2, 1}, {{253, 0, 0, 1}, {254, 0, 0, 2}, {255, 0, 0, 3}, {0, 1, 0, 4}, {1, 1, 0, 5}}),
                   WriterModel({1, 1, 1}, {{0, 0, 0, 6}})},
                  {{0, VoxIdentityRotationByte, {0, 0, 0}}, {1, VoxIdentityRotationByte, {200, 0, 0}}}));
  ASSERT_TRUE(wide.read) << wide.reason;
  // The row model's centre (128, 1, 0) lands at the origin.
  EXPECT_EQ(VoxelsOf(wide.model), (VoxelsByPosition{{{125, -1, 0}, 1},
                                                    {{126, -1, 0}, 2},
                                                    {{127, -1, 0}, 3},
                                                    {{-128, 0, 0}, 4},
                                                    {{-127, 0, 0}, 5},
                                                    {{200, 0, 0}, 6}}));
  // And eight entries that run on across a row's end, the first at 250.
  const ModelRead wideEight = ReadVoxScene(
      "wide-eight.vox",
      PlacedScene({WriterModel({256, 2, 1}, {{250, 0, 0, 1}, {251, 0, 0, 2}, {252, 0, 0, 3}, {253, 0, 0, 4},
                                             {254, 0, 0, 5}, {255, 0, 0, 6}, {0, 1, 0, 7}, {1, 1, 0, 8}}),
                   WriterModel({1, 1, 1}, {{0, 0, 0, 9}})},
                  {{0, VoxIdentityRotationByte, {0, 0, 0}}, {1, VoxIdentityRotationByte, {200, 0, 0}}}));
  ASSERT_TRUE(wideEight.read) << wideEight.reason;
  EXPECT_EQ(VoxelsOf(wideEight.model), (VoxelsByPosition{{{122, -1, 0}, 1},
                                                         {{123, -1, 0}, 2},
                                                         {{124, -1, 0}, 3},
                                                         {{125, -1, 0}, 4},
                                                         {{126, -1, 0}, 5},
                                                         {{127, -1, 0}, 6},
                                                         {{-128, 0, 0}, 7},
                                                         {{-127, 0, 0}, 8},
                                                         {{200, 0, 0}, 9}}));
}

TEST(VoxReader, AFewVoxelsFarApartReadAlike) {
  // A box of 2001 x 2001 x 31 cells around three voxels: too sparse for a grid of the box, so
  // the voxels are sorted by position instead; the last one at a position still wins.
  const ModelRead read = ReadVoxScene(
      "sparse.vox", PlacedScene({WriterModel({1, 1, 1}, {{0, 0, 0, 1}}), WriterModel({1, 1, 1}, {{0, 0, 0, 2}})},
                                {{0, VoxIdentityRotationByte, {-1000, 0, 0}},
                                 {0, VoxIdentityRotationByte, {1000, 2000, 30}},
                                 {1, VoxIdentityRotationByte, {-1000, 0, 0}},
                                 {1, 17, {5, 5, 5}}}));
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{-1000, 0, 0}, 2}, {{1000, 2000, 30}, 1}, {{4, 5, 5}, 2}}));
  EXPECT_EQ(BoxOf(read.model), (ModelBox{-1000, 0, 0, 1000, 2000, 30}));
}

TEST(VoxReader, ColourIndexZeroIsEmptyAndAnEmptyModelAmongOthersAddsNothing) {
  VoxWriterScene scene = PlacedScene({WriterModel({2, 1, 1}, {{0, 0, 0, 0}, {1, 0, 0, 2}}), WriterModel({9, 9, 9}, {})},
                                     {{0, VoxIdentityRotationByte, {1, 0, 0}}, {1, VoxIdentityRotationByte, {50, 50, 50}}});
  const ModelRead read = ReadVoxScene("zero.vox", scene);
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{1, 0, 0}, 2}}));
  EXPECT_EQ(read.model.maxX, 1);
}

TEST(VoxReader, ModelsThatNoShapeShowsAreLeftOut) {
  const ModelRead read = ReadVoxScene(
      "unused.vox", PlacedScene({MarkerModel(), WriterModel({1, 1, 1}, {{0, 0, 0, 9}})}, {{1, VoxIdentityRotationByte, {0, 0, 0}}}));
  ASSERT_TRUE(read.read) << read.reason;
  EXPECT_EQ(VoxelsOf(read.model), (VoxelsByPosition{{{0, 0, 0}, 9}}));
}

TEST(VoxReader, ADiskFileReadsAsAMemoryFileDoes) {
  const VoxWriterScene scene = PlacedScene({MarkerModel()}, {{0, 40, {1, 2, 3}}});
  ASSERT_TRUE(WriteVoxFile("vox-reader-disk.vox", scene, "wb"));
  VoxelModel model;
  std::string reason;
  ASSERT_TRUE(ReadModelFile("vox-reader-disk.vox", {}, model, reason)) << reason;
  std::remove("vox-reader-disk.vox");
  const ModelRead memory = ReadVoxScene("vox-reader-memory.vox", scene);
  EXPECT_EQ(VoxelsOf(model), VoxelsOf(memory.model));
}

TEST(VoxReader, ReadsFromBytesAlone) {
  VoxelModel model;
  std::string problem;
  const std::vector<uint8_t> bytes = EncodeVoxFile(PlacedScene({MarkerModel()}, {{0, 4, {0, 0, 0}}}));
  ASSERT_TRUE(ReadVoxModel(bytes.data(), bytes.size(), model, problem)) << problem;
  EXPECT_EQ(VoxelsOf(model).size(), 4u);
}

}  // namespace
