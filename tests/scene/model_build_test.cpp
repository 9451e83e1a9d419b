/*
 * Builds small models in memory with BuildModelScene and checks what the scene lists: positions,
 * normals, colours, the split into pieces, and the refusals. The listed voxels are taken back
 * through each piece's transform to positions in the model's box, so different builds can be
 * compared as plain maps. The fixture holds one scene, so a test that builds again first releases
 * the earlier result or sets it aside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "scene/model_scene.h"
#include "tests/platform/dos/address_space_limit.h"
#include "tests/scene/model_maker.h"

namespace {

using Position = std::tuple<int, int, int>;  // x, y, z of the model, relative to its box

// The colour id is read from the surface voxel's spare field and counts into scene.colours, not
// into the model's palette: a box of palette index 7 alone gets id 0.
struct Listed {
  int normalIndex;
  int colourId;
};

class ModelBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildDirectionTable(32); }
  // This also runs after refused builds and after tests that have released the scene themselves,
  // so releasing an empty scene has to work.
  void TearDown() override { ReleaseModelScene(&scene); }

  bool build(const VoxelModel& model) { return BuildModelScene(model, &scene, &reason); }

  // Every voxel of the level, placed back in the model's box through its piece's transform.
  std::map<Position, Listed> listed(bool quarter = false) const {
    std::map<Position, Listed> found;
    for (int p = 0; p < scene.pieceCount; ++p) {
      const VoxelObject& piece = *scene.pieces[p];
      // Both levels have one slice per plane, which is why sizeZ bounds the loop for either; the
      // quarter level thins only columns and rows.
      const VoxelSlice* slices = quarter ? piece.quarterSlices : piece.fullSlices;
      for (int k = 0; k < piece.sizeZ; ++k) {
        for (int i = 0; i < slices[k].count; ++i) {
          const SurfaceVoxel& v = slices[k].voxels[i];
          const Vec3 s = TransformPoint(piece.model, Vec3{float(v.x), float(v.y), float(k)});
          // The scene has z up as its y and the model's y as its negative z, so the scene point
          // (5, 4, -3) is the model position (5, 3, 4). Rounding removes what the float transform
          // leaves over.
          const Position at{int(std::lround(s.x)), int(std::lround(-s.z)), int(std::lround(s.y))};
          // A failed emplace means that the position came up before, in the same slice or in
          // another piece, so an overlap at a seam shows up here.
          EXPECT_TRUE(found.emplace(at, Listed{v.normalIndex, v.spare}).second)
              << "listed twice: " << std::get<0>(at) << "," << std::get<1>(at) << ","
              << std::get<2>(at);
        }
      }
    }
    return found;
  }

  ModelScene scene;
  std::string reason;
};

// The outer layer of an inclusive box of the sizes: the voxels with an empty face neighbour.
std::set<Position> OuterLayer(int sx, int sy, int sz) {
  // For 10 x 7 x 5 this gives 350 - 8 * 5 * 3 = 230 voxels. With a side of 1 or 2 nothing is
  // inside and the whole box is its own outer layer.
  std::set<Position> layer;
  for (int z = 0; z < sz; ++z)
    for (int y = 0; y < sy; ++y)
      for (int x = 0; x < sx; ++x)
        if (x == 0 || y == 0 || z == 0 || x == sx - 1 || y == sy - 1 || z == sz - 1)
          layer.insert({x, y, z});
  return layer;
}

std::set<Position> Keys(const std::map<Position, Listed>& listed) {
  std::set<Position> keys;
  for (const auto& [position, voxel] : listed) keys.insert(position);
  return keys;
}

TEST_F(ModelBuild, ABoxListsExactlyItsOuterLayerWithNormalsOutOfItsFaces) {
  // The inclusive box 3..12, -2..4, 5..9 measures 10 x 7 x 5. It starts away from the origin to
  // show that the listed positions count from the box's corner.
  ASSERT_TRUE(build(ModelMaker().box(3, -2, 5, 12, 4, 9, 7).colour(7, 0x336699).make())) << reason;
  ASSERT_EQ(scene.pieceCount, 1);
  const auto found = listed();
  EXPECT_EQ(Keys(found), OuterLayer(10, 7, 5));
  EXPECT_EQ(scene.surfaceVoxels, static_cast<int64_t>(found.size()));
  ASSERT_EQ(scene.colours.count, 1);
  EXPECT_EQ(scene.colours.colours[0], 0x336699);
  // The middle of each face: its normal is the face's direction.
  const struct {
    Position at;
    Vec3 out;
  } faces[] = {{{0, 3, 2}, {-1, 0, 0}}, {{9, 3, 2}, {1, 0, 0}}, {{5, 0, 2}, {0, -1, 0}},
               {{5, 6, 2}, {0, 1, 0}},  {{5, 3, 0}, {0, 0, -1}}, {{5, 3, 4}, {0, 0, 1}}};
  for (const auto& face : faces) {
    ASSERT_TRUE(found.count(face.at));
    EXPECT_EQ(found.at(face.at).normalIndex, DirectionIndex(face.out))
        << std::get<0>(face.at) << "," << std::get<1>(face.at) << "," << std::get<2>(face.at);
    EXPECT_EQ(found.at(face.at).colourId, 0);
  }
  // Its centre and extent in scene coordinates: x, z up, y away (negative scene z).
  EXPECT_FLOAT_EQ(scene.centre.x, 4.5f);
  EXPECT_FLOAT_EQ(scene.centre.y, 2.0f);
  EXPECT_FLOAT_EQ(scene.centre.z, -3.0f);
  // The extent counts voxels, 10 for columns 3 to 12, while the centre is the midpoint of the
  // first and last positions, (0 + 9) / 2 = 4.5.
  EXPECT_FLOAT_EQ(scene.extent, 10.0f);
}

TEST_F(ModelBuild, NormalsWhereColoursMeetAreThoseOfTheOneColouredSolid) {
  ModelMaker plain, halves;
  plain.box(0, 0, 0, 15, 9, 11, 1);
  // The halves touch between x = 7 and x = 8. A build that took a change of colour for a surface
  // would list voxels inside the solid and fail the comparison of keys.
  halves.box(0, 0, 0, 7, 9, 11, 1).box(8, 0, 0, 15, 9, 11, 200);
  ASSERT_TRUE(build(plain.make())) << reason;
  const auto one = listed();
  // The map holds plain values, so it outlives the scene it was read from.
  ReleaseModelScene(&scene);
  ASSERT_TRUE(build(halves.make())) << reason;
  const auto two = listed();
  ASSERT_EQ(Keys(one), Keys(two));
  ASSERT_EQ(scene.colours.count, 2);
  for (const auto& [position, voxel] : two) {
    EXPECT_EQ(voxel.normalIndex, one.at(position).normalIndex);
    EXPECT_EQ(voxel.colourId, std::get<0>(position) < 8 ? 0 : 1);
  }
}

TEST_F(ModelBuild, APlateOneVoxelThickFacesTheViewerEverywhere) {
  // 12 wide, 1 deep (y), 8 high: seen from the front, every voxel must be drawn.
  ASSERT_TRUE(build(ModelMaker().box(0, 0, 0, 11, 0, 7, 3).make())) << reason;
  const auto found = listed();
  EXPECT_EQ(found.size(), 96u);
  for (const auto& [position, voxel] : found) {
    const Vec3 n = DirectionAt(voxel.normalIndex);
    // The viewer looks along +y, so a normal towards the viewer has a negative y. Front and back
    // of such a plate are both exposed, and a normal that merely balanced the two would have a y
    // near 0 and fail.
    EXPECT_LT(n.y, -0.3f) << std::get<0>(position) << "," << std::get<2>(position);
  }
}

TEST_F(ModelBuild, TheQuarterLevelListsEveryFourthColumnAndRowOfEveryPlane) {
  ASSERT_TRUE(build(ModelMaker().box(0, 0, 0, 39, 39, 5, 9).make())) << reason;
  const auto quarter = listed(true);
  ASSERT_FALSE(quarter.empty());
  const auto full = Keys(listed());
  for (const auto& [position, voxel] : quarter) {
    // The lattice starts at the model's first column and row.
    EXPECT_EQ(std::get<0>(position) % 4, 0);
    EXPECT_EQ(std::get<1>(position) % 4, 0);
    EXPECT_TRUE(std::get<2>(position) >= 0 && std::get<2>(position) <= 5);
  }
  // The bottom face, out to the last lattice column and row: the preview covers the model.
  for (int x = 0; x < 40; x += 4) {
    for (int y = 0; y < 40; y += 4) EXPECT_TRUE(quarter.count({x, y, 0})) << x << "," << y;
  }
  // Column 19 is off the lattice (19 % 4 = 3), so this voxel can be found only in the full level.
  EXPECT_TRUE(full.count({19, 0, 3}));
}

TEST_F(ModelBuild, AModelWiderThanAPieceIsSplitWithoutSeams) {
  // 1100 columns: two pieces; the listed voxels are exactly the box's outer layer, once each,
  // and the quarter level's lattice runs on across the seam.
  ASSERT_TRUE(build(ModelMaker().box(0, 0, 0, 1099, 8, 2, 5).make())) << reason;
  EXPECT_EQ(scene.pieceCount, 2);
  EXPECT_EQ(Keys(listed()), OuterLayer(1100, 9, 3));
  const auto quarter = listed(true);
  // The second piece has to continue the lattice from the model's column 0, not start a new one at
  // its own first column.
  for (int x = 0; x < 1100; x += 4) EXPECT_TRUE(quarter.count({x, 0, 1})) << x;
  for (int p = 0; p < scene.pieceCount; ++p) {
    EXPECT_LE(scene.pieces[p]->sizeX, 1024);
    // The pieces share the scene's one colour table by address, so a colour id means the same in
    // each of them.
    EXPECT_EQ(scene.pieces[p]->voxelColours, &scene.colours);
  }
}

// A ball in a colour per eighth, with a colour inside it that no surface voxel shows.
ModelMaker ColouredBall() {
  // The signs pick one of the colours 10 to 17, with 0 counted as positive: (-3, 2, -1) gets 10 +
  // 1 + 0 + 4 = 15. On an axis the ball ends at 6, since 49 is more than 45.
  ModelMaker ball;
  for (int z = -7; z <= 7; ++z)
    for (int y = -7; y <= 7; ++y)
      for (int x = -7; x <= 7; ++x)
        if (x * x + y * y + z * z <= 45) ball.voxel(x, y, z, uint8_t(10 + (x < 0) + 2 * (y < 0) + 4 * (z < 0)));
  // The core has to come after the ball, because the later voxel of a position wins.
  return ball.box(-1, -1, -1, 1, 1, 1, 3);
}

TEST_F(ModelBuild, AModelGivenAsAGridBuildsAsTheSameModelGivenAsAList) {
  const struct {
    const char* name;
    ModelMaker maker;
  } cases[] = {
      {"box", ModelMaker().box(3, -2, 5, 12, 4, 9, 7)},
      {"ball", ColouredBall()},
      {"hidden colour", ModelMaker().box(0, 0, 0, 15, 9, 11, 1).box(8, 0, 0, 15, 9, 11, 200).box(5, 4, 5, 6, 5, 6, 42)},
      {"two pieces", ModelMaker().box(0, 0, 0, 1099, 8, 2, 5).voxel(1099, 9, 3, 6).voxel(0, 0, 4, 7)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(build(c.maker.make())) << c.name << ": " << reason;
    const auto full = listed(), quarter = listed(true);
    // The scene built from the list is kept in a copy and the fixture's scene emptied, so the grid
    // builds start afresh and release only their own pieces.
    const ModelScene fromList = scene;
    scene = ModelScene{};
    // With margin 9 a row of 16 voxels lies in 34 cells, so the build has to find the model
    // through the grid's minimum and not from cell 0.
    for (int margin : {0, 1, 9}) {
      SCOPED_TRACE(std::string(c.name) + ", margin " + std::to_string(margin));
      ASSERT_TRUE(build(c.maker.makeGrid(margin))) << reason;
      EXPECT_EQ(scene.pieceCount, fromList.pieceCount);
      EXPECT_EQ(scene.surfaceVoxels, fromList.surfaceVoxels);
      EXPECT_EQ(scene.extent, fromList.extent);
      ASSERT_EQ(scene.colours.count, fromList.colours.count);
      for (int i = 0; i < scene.colours.count; ++i) EXPECT_EQ(scene.colours.colours[i], fromList.colours.colours[i]);
      for (const auto& [level, expected] : {std::pair{false, &full}, std::pair{true, &quarter}}) {
        const auto found = listed(level);
        ASSERT_EQ(Keys(found), Keys(*expected)) << (level ? "quarter" : "full");
        for (const auto& [position, voxel] : found) {
          EXPECT_EQ(voxel.normalIndex, expected->at(position).normalIndex);
          EXPECT_EQ(voxel.colourId, expected->at(position).colourId);
        }
      }
      ReleaseModelScene(&scene);
    }
    // Puts the list's scene back so that its pieces are released, once, after the last comparison.
    scene = fromList;
    ReleaseModelScene(&scene);
  }
}

TEST_F(ModelBuild, BadGridsAreRefusedWithAReasonAndLeaveNothing) {
  VoxelModel beyond = ModelMaker().box(0, 0, 0, 3, 3, 3, 1).makeGrid(0);
  // With margin 0 the grid's rows are 0 to 3, so row 4 is one past the end.
  beyond.maxY = 4;
  VoxelModel below = ModelMaker().box(0, 0, 0, 3, 3, 3, 1).makeGrid(1);
  below.minZ = -2;
  VoxelModel twice = ModelMaker().box(0, 0, 0, 3, 3, 3, 1).makeGrid(0);
  // makeGrid clears the list, so this one voxel is enough to give the model both forms.
  twice.voxels.push_back({0, 0, 0, 1, 0});
  VoxelModel emptyBox = ModelMaker().box(0, 0, 0, 3, 3, 3, 1).makeGrid(2);
  // Column -1 lies inside the grid, which starts at -2, but holds only empty cells. The refusal
  // must therefore be about missing voxels and not about the box.
  emptyBox.minX = emptyBox.maxX = -1;
  const struct {
    const char* name;
    const VoxelModel* model;
    const char* reason;
  } cases[] = {
      {"beyond", &beyond, "the model's box does not lie within its grid"},
      {"below", &below, "the model's box does not lie within its grid"},
      {"twice", &twice, "the model gives its voxels both as a list and as a grid"},
      {"empty box", &emptyBox, "the model has no voxels"},
  };
  for (const auto& c : cases) {
    reason.clear();
    EXPECT_FALSE(build(*c.model)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_EQ(scene.pieceCount, 0) << c.name;
    EXPECT_EQ(scene.colours.count, 0) << c.name;
  }
}

TEST_F(ModelBuild, BadModelsAreRefusedWithAReasonAndLeaveNothing) {
  const VoxelModel empty;
  VoxelModel wide = ModelMaker().voxel(0, 0, 0, 1).voxel(2100, 0, 0, 1).make();
  VoxelModel outside = ModelMaker().voxel(0, 0, 0, 1).make();
  // The box now ends before it starts, and the model's only voxel lies outside it.
  outside.maxX = -1;
  VoxelModel uncoloured = ModelMaker().voxel(0, 0, 0, 1).make();
  // Index 0 marks an empty cell in a grid, so a listed voxel may not carry it.
  uncoloured.voxels[0].colourIndex = 0;
  const struct {
    const char* name;
    const VoxelModel* model;
  } cases[] = {{"empty", &empty}, {"wide", &wide}, {"outside", &outside}, {"uncoloured", &uncoloured}};
  for (const auto& c : cases) {
    // Without this a message left by the case before would satisfy the check on the reason.
    reason.clear();
    EXPECT_FALSE(build(*c.model)) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    EXPECT_EQ(scene.pieceCount, 0) << c.name;
    EXPECT_EQ(scene.colours.count, 0) << c.name;
  }
}

// The build's working room for a model that spans four pieces is tens of megabytes; with only
// a few to spare the build says so and leaves nothing, instead of ending the process.
TEST_F(ModelBuild, RunningOutOfMemoryIsARefusalWithAReason) {
  if (AddressSpaceIsReserved) GTEST_SKIP() << "the sanitizers reserve the address space up front";
  // Two voxels make a tiny list, but their box is 2000 x 2000 columns, two pieces each way at 1024
  // columns at most.
  const VoxelModel corners =
      ModelMaker().voxel(0, 0, 0, 1).voxel(1999, 1999, 1, 2).colour(1, 0xFF0000).colour(2, 0xFF).make();
  // The statement runs in a child process, so the limit of 8 MiB does not touch the other tests.
  // Exit code 3 means that the limit could not be set, 1 that the build did not refuse as
  // expected.
  EXPECT_EXIT(
      {
        if (!LimitAddressSpace(8 << 20)) std::_Exit(3);
        const bool built = build(corners);
        std::_Exit(!built && reason == "there is not enough memory for the model" &&
                           scene.pieceCount == 0
                       ? 0
                       : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
