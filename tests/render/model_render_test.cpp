// A model drawn by the render pass: its pieces in the scene, each voxel in its colour.
#include <gtest/gtest.h>

#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "geom/view_state.h"
#include "render/pass/render_pass.h"
#include "scene/model_display.h"
#include "scene/model_scene.h"
#include "shell/redraw_requests.h"
#include "tests/render/render_fixture.h"
#include "tests/scene/model_maker.h"

namespace {

constexpr uint32_t kBackground = 0x807060;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

class ModelRender : public testing::Test {
 protected:
  static void SetUpTestSuite() { BuildDirectionTable(32); }
  void SetUp() override {
    UseStraightLight(kBackground);
  }
  void TearDown() override {
    ShowClockScene();
    ReleaseModelScene(&scene);
  }

  // Shows the model seen from the front at zoom 2, its box's lower-left front corner at
  // (10, 10) of the window, and draws it.
  void Draw(const VoxelModel& model, HeadlessRenderWindow& window) {
    std::string reason;
    ASSERT_TRUE(BuildModelScene(model, &scene, &reason)) << reason;
    ShowModelScene(scene);
    TheViewState.viewMatrix = MatMultiply(MatScale({2, 2, 2}), MatTranslate(Vec3{10, 10, 0}));
    ASSERT_EQ(DirectPass(renderer, TheViewState, window.Rect(), 0x17), 0);
  }

  Renderer renderer;

  ModelScene scene;
};

TEST_F(ModelRender, EachVoxelShowsItsColourUpToWhereTheColoursMeet) {
  // 20 wide, 4 deep, 10 high; red on the left half, blue on the right.
  HeadlessRenderWindow window(renderer, 80, 60);
  Draw(ModelMaker()
           .box(0, 0, 0, 9, 3, 9, 1)
           .box(10, 0, 0, 19, 3, 9, 2)
           .colour(1, kRed)
           .colour(2, kBlue)
           .make(),
       window);
  // The front face, lit straight on with the highlight: the palette colours themselves (the
  // channels saturate), right up to the seam between voxel columns 9 and 10.
  for (int32_t row = 2; row <= 7; ++row) {
    const int32_t y = 10 + 2 * row + 1;
    for (int32_t column = 1; column <= 18; ++column) {
      const int32_t x = 10 + 2 * column + 1;
      EXPECT_EQ(window.Pixel(x, y), column <= 9 ? kRed : kBlue) << x << "," << y;
    }
  }
  // The silhouette: the front rectangle's 3 x 3 splats, nothing beyond it.
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      const bool inside = x >= 10 && x <= 10 + 2 * 19 + 2 && y >= 10 && y <= 10 + 2 * 9 + 2;
      if (!inside) {
        EXPECT_EQ(window.Pixel(x, y), kBackground) << x << "," << y;
      }
      if (inside && x > 12 && x < 48 && y > 12 && y < 28) {
        EXPECT_NE(window.Pixel(x, y), kBackground) << x << "," << y;
      }
    }
  }
}

TEST_F(ModelRender, BackToTheClockRestoresTheListTheTablesAndThePivot) {
  HandBuiltObject clockObject(3, 0x123456, 8, 8, 1);
  TheViewState.scene.count.store(0);
  TheViewState.scene.items[0] = &clockObject.object();
  TheViewState.scene.kinds[0] = 2;
  TheViewState.scene.count.store(1);
  TheViewState.pivot = Vec3{1, 2, 3};
  ShadeTable* clockTable = ObjectShadeTables[3];
  HeadlessRenderWindow window(renderer, 80, 60);
  // Four colours: ids 0..3, the last taking the clock object's entry while shown.
  ModelMaker maker;
  for (int i = 0; i < 4; ++i) maker.box(4 * i, 0, 0, 4 * i + 3, 3, 3, uint8_t(10 + i));
  Draw(maker.make(), window);
  EXPECT_TRUE(ModelSceneShown());
  EXPECT_EQ(TheViewState.scene.count.load(), scene.pieceCount);
  EXPECT_EQ(ObjectShadeTables[3], scene.colours.tables[3]);
  EXPECT_FLOAT_EQ(TheViewState.pivot.x, 7.5f);
  ShowClockScene();
  EXPECT_FALSE(ModelSceneShown());
  EXPECT_EQ(TheViewState.scene.count.load(), 1);
  EXPECT_EQ(TheViewState.scene.items[0], &clockObject.object());
  EXPECT_EQ(ObjectShadeTables[3], clockTable);
  EXPECT_FLOAT_EQ(TheViewState.pivot.y, 2.0f);
  TheViewState.scene.count.store(0);
}

}  // namespace
