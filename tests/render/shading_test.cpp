/*
 * Checks the shading of a unit direction at three levels: one entry from a normal and a light, the
 * rotation that carries directions into view space, and a whole table filled for an object. The
 * last part runs the plain range computer beside a vector one on the same inputs and demands
 * identical integers. The table and range tests share the global direction table, which must be
 * built before its count, indices or columns are read and is released at the end. The forced
 * vector way is global too, and the fixture sets and clears it around each test.
 */
#include "render/shading/shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "render/shading/direction_columns.h"
#include "render/shading/shading_rows.h"
#include "render/vector_way.h"

namespace {

struct EntryCase {
  const char* name;
  Vec3 normal;
  Vec3 light;
  float brightness;
  int32_t colour;
  bool highlight;
  // Either -1 for a normal that faces away, a small ramp step from 0 to 14 for a side turned from
  // the light, or a packed colour with red in the high byte.
  int32_t expected;
};

// A negative dot ignores the colour and gives 14 plus the rounded value of 12 x dot, floored at 0.
// With dot -0.6, -7.2 rounds to -7 and the entry is 7; with dot -1.8, -22 would give -8, so it
// stops at 0. The last three cases have a normal z of zero, minus zero or below: they give -1 even
// where the dot is 1, so facing is decided ahead of lighting.
const EntryCase kEntryCases[] = {
    // r = 1 at the highlight: dot 1.6, red 25.6 -> 26, green 51.2 -> 51, blue clamped.
    {"HighlightOnFacingNormal", {0, 0, 1}, {0, 0, 1}, 1.0f, 0x1020FF, true, 0x1A33FF},
    {"NoHighlightFromSlotThree", {0, 0, 1}, {0, 0, 1}, 1.0f, 0x1020FF, false, 0x1020FF},
    {"DarkRampFromUnlitSide", {-0.6f, 0, 0.8f}, {1, 0, 0}, 1.0f, 0x1020FF, false, 7},
    {"ZeroDotIsLitAndBlack", {0, 0, 1}, {1, 0, 0}, 1.0f, 0x1020FF, true, 0},
    {"SlightlyNegativeDotIsFourteen",
     {-0.001f, 0, 0.9999995f},
     {1, 0, 0},
     1.0f,
     0x1020FF,
     true,
     14},
    // 12 x -0.125 = -1.5 rounds to -2; 12 x -0.375 = -4.5 rounds to -4.
    {"RampHalfRoundsToEvenDown", {-0.125f, 0, 0.99215674f}, {1, 0, 0}, 1.0f, 0, false, 12},
    {"RampHalfRoundsToEvenUp", {-0.375f, 0, 0.92702481f}, {1, 0, 0}, 1.0f, 0, false, 10},
    {"FarSideRampStopsAtZero", {-0.6f, 0, 0.8f}, {3, 0, 0}, 1.0f, 0x1020FF, false, 0},
    // 5 x 0.5 = 2.5 -> 2 and 7 x 0.5 = 3.5 -> 4.
    {"ChannelHalvesRoundToEven", {0, 0, 1}, {0, 0, 0.5f}, 1.0f, 0x050700, false, 0x020400},
    {"BrightnessTwoDoublesUpToClamp", {0, 0, 1}, {0, 0, 1}, 2.0f, 0x102080, false, 0x2040FF},
    {"BrightnessZeroIsBlack", {0, 0, 1}, {0, 0, 1}, 0.0f, 0xFFFFFF, true, 0},
    {"NegativeBrightnessIsBlackNotSpilled", {0, 0, 1}, {0, 0, 1}, -1.0f, 0x102030, false, 0},
    {"EdgeOnNormalFacesAway", {1, 0, 0}, {1, 0, 0}, 1.0f, 0x1020FF, false, -1},
    {"MinusZeroFacesAway", {0, 1, -0.0f}, {0, 0, 1}, 1.0f, 0x1020FF, false, -1},
    {"BackNormalFacesAway", {0, 0, -1}, {0, 0, -1}, 1.0f, 0x1020FF, false, -1},
};

class ShadeEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ShadeEntryTest, GivesTheEntryOfTheLightingModel) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(ShadeEntry(c.normal, c.light, c.brightness, c.colour, c.highlight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Shading, ShadeEntryTest, testing::ValuesIn(kEntryCases),
                         [](const testing::TestParamInfo<EntryCase>& info) {
                           // The name becomes part of the test's name, so googletest needs it
                           // unique and made of letters, digits and underscores.
                           return info.param.name;
                         });

// Value-initialised, so every field other than the matrix starts at zero or null; a test that
// fills a table must set the colour and the table pointer itself.
SceneObject WithObjectToView(const Mat4& m) {
  SceneObject object{};
  object.objectToView = m;
  return object;
}

TEST(ShadeRotation, IdentityLeavesDirectionsUnchanged) {
  const ShadeRotation rotation = ShadeRotationOf(WithObjectToView(MatIdentity()));
  EXPECT_EQ(rotation.cx, 1.0f);
  EXPECT_EQ(rotation.sx, 0.0f);
  EXPECT_EQ(rotation.cy, 1.0f);
  EXPECT_EQ(rotation.sy, 0.0f);
  EXPECT_EQ(rotation.cz, 1.0f);
  EXPECT_EQ(rotation.sz, 0.0f);
  const Vec3 d{0.48f, -0.6f, 0.64f};
  Vec3 n = RotateDirection(rotation, d);
  EXPECT_EQ(n.x, d.x);
  EXPECT_EQ(n.y, d.y);
  EXPECT_EQ(n.z, d.z);
}

TEST(ShadeRotation, RightAngleAboutZTurnsXOntoYAndFacesAway) {
  Vec3 n = RotateDirection(ShadeRotationOf(WithObjectToView(MatRotateZ(std::numbers::pi / 2))),
                           Vec3{1, 0, 0});
  EXPECT_NEAR(n.x, 0.0f, 1e-6f);
  EXPECT_NEAR(n.y, 1.0f, 1e-6f);
  // Exact, unlike x and y: a z left slightly above zero by rounding would count as facing the
  // viewer, and the entry below would be a colour instead of -1.
  EXPECT_EQ(n.z, 0.0f);
  EXPECT_EQ(ShadeEntry(n, Vec3{0, 0, 1}, 1.0f, 0x1020FF, true), -1);
}

TEST(ShadeRotation, IgnoresZoomAndTranslationAndFollowsTheRotation) {
  // A view turned about x and y, zoomed by 3 and moved: the rotation alone must carry each
  // axis direction where the matrix carries it.
  const Mat4 rotation = MatMultiply(MatRotateX(0.7), MatRotateY(-0.4));
  const Mat4 m =
      MatMultiply(MatMultiply(rotation, MatScale(Vec3{3, 3, 3})), MatTranslate(Vec3{100, 50, -7}));
  const ShadeRotation turn = ShadeRotationOf(WithObjectToView(m));
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const Vec3& axis : axes) {
    // The expected value uses the pure rotation, which has no translation, so transforming the
    // axis as a point gives its direction at unit length.
    Vec3 expected = TransformPoint(rotation, axis);
    Vec3 n = RotateDirection(turn, axis);
    EXPECT_NEAR(n.x, expected.x, 1e-6f);
    EXPECT_NEAR(n.y, expected.y, 1e-6f);
    EXPECT_NEAR(n.z, expected.z, 1e-6f);
  }
}

TEST(ShadeTable, FillsEveryDirectionWithHighlightOnlyForTheFirstSlots) {
  BuildDirectionTable(32);
  const int count = DirectionCount();
  std::vector<int32_t> entries(count);
  SceneObject object = WithObjectToView(MatIdentity());
  object.colour = 0x1020FF;
  // The object only points at the vector's storage, so the vector must not be resized while the
  // table is in use.
  object.shadeTable = entries.data();
  const ShadeRotation rotation = ShadeRotationOf(object);
  const int pole = DirectionIndex(Vec3{0, 0, 1});

  // Slot 2 still gets the highlight, which lifts the pole from 0x1020FF to 0x1A33FF; slot 3 below
  // is the first without it.
  ComputeShadeTable(object, rotation, 2, Vec3{0, 0, 1}, 1.0f);
  EXPECT_EQ(entries[pole], 0x1A33FF);
  for (int i = 0; i < count; ++i) {
    // Under the identity rotation a table direction is its own view direction, so the sign of its
    // z alone tells which entries must be -1.
    if (DirectionAt(i).z <= 0.0f)
      ASSERT_EQ(entries[i], -1) << "entry " << i;
    else
      ASSERT_GE(entries[i], 0) << "entry " << i;
  }
  ComputeShadeTable(object, rotation, 3, Vec3{0, 0, 1}, 1.0f);
  EXPECT_EQ(entries[pole], 0x1020FF);
  ReleaseDirectionTable();
}

// Each vector way the machine has gives the plain way's entries.
class ShadeRangeWays : public testing::TestWithParam<VectorWay> {
 protected:
  void SetUp() override {
    if (!ForceVectorWay(GetParam())) {
      GTEST_SKIP() << "this machine has no " << VectorWayName(GetParam()) << " way";
    }
  }
  // Googletest calls this even when SetUp skips, so the forced way does not carry over into later
  // tests.
  void TearDown() override { StopForcingVectorWay(); }
};

INSTANTIATE_TEST_SUITE_P(Ways, ShadeRangeWays, testing::Values(VectorWay::Avx2, VectorWay::Avx512),
                         [](const testing::TestParamInfo<VectorWay>& info) {
                           return std::string(VectorWayName(info.param));
                         });

TEST_P(ShadeRangeWays, GiveThePlainEntries) {
  const ShadeRangeComputer computer = ChooseShadeRangeComputer();
  // Without this check the test could compare the plain way with itself and pass without running
  // any vector code.
  ASSERT_NE(computer, ComputeShadeRangePlain);
  BuildDirectionTable(32);
  const DirectionColumns directions = TakeDirectionColumns();
  // Brightness beyond the clamp, none, negative and not a number; a light of length 0.
  const float brightnesses[] = {1.0f, 2.5f, 0.0f, -0.5f, 1e30f, std::nanf(""), 0.7f, 1.3f};
  const Vec3 lights[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
  // Whole tables and ranges that end inside a vector.
  const std::pair<int32_t, int32_t> ranges[] = {{0, directions.count}, {3, 40}, {17, 18}};
  // A fixed seed repeats the same trials on each run of a given build, so the trial number in a
  // failure message is enough to find its inputs again.
  std::mt19937 random(5);
  auto real = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  // Both buffers start with the same filler and are kept across trials. Entries outside a partial
  // range must stay equal too, so a vector store that runs past the end shows up as a difference.
  std::vector<int32_t> plain(directions.count, 0x55), vector(directions.count, 0x55);
  for (int trial = 0; trial < 2000; ++trial) {
    const Mat4 view =
        MatMultiply(MatMultiply(MatRotateX(real(-3.2f, 3.2f)), MatRotateY(real(-3.2f, 3.2f))),
                    MatRotateZ(real(-3.2f, 3.2f)));
    const ShadeRotation rotation =
        ShadeRotationOf(WithObjectToView(trial == 0 ? MatIdentity() : view));
    // The first three trials take the fixed lights, including the zero one; later lights have a z
    // of at least 0.05 before normalising, so their length is never zero.
    const Vec3 light =
        trial < 3 ? lights[trial] : VecNormalise(Vec3{real(-1, 1), real(-1, 1), real(0.05f, 1)});
    // Every third trial, starting with trial 0, runs without the highlight.
    const ShadeInputs inputs{rotation, light, brightnesses[trial % 8],
                             static_cast<int32_t>(random() & 0xFFFFFF), trial % 3 != 0};
    // Of every ten trials the first covers 3 to 40, the second the single entry 17, and the other
    // eight the whole table; trial 21, for instance, has remainder 1 and takes {17, 18}.
    const auto [first, end] = ranges[trial % 10 < 2 ? 1 + trial % 10 : 0];
    ComputeShadeRangePlain(inputs, directions, first, end, plain.data());
    computer(inputs, directions, first, end, vector.data());
    ASSERT_EQ(plain, vector) << "trial " << trial;
  }
  ReleaseDirectionTable();
}

}  // namespace
