/*
 * Checks what a wheel turn does to the zoom: the factor WheelZoomFactor gives for a turn, and how
 * ZoomByWheel applies it to the matrices in the global TheViewState and asks for a frame through
 * RedrawFlags. The tests build views of a known zoom, turn the wheel and read the zoom back with
 * ViewZoom. The fixture resets the pivot and the flags, which outlive a test; each test sets the
 * matrices it reads.
 */
#include "mouse_tools/wheel_zoom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/matrix.h"
#include "geom/view_composition.h"
#include "geom/view_state.h"
#include "shell/redraw_requests.h"

namespace {

// A view of zoom `zoom` with the pivot (10, 20, 30) on the window point (150, 100).
Mat4 ViewOfZoom(double zoom) {
  const float f = static_cast<float>(zoom);
  // The left factor applies first: the pivot moves to the origin, is scaled there and lands on
  // (150, 100) at whatever zoom.
  return MatMultiply(MatMultiply(MatTranslate(Vec3{-10, -20, -30}), MatScale(Vec3{f, f, f})),
                     MatTranslate(Vec3{150, 100, 0}));
}

class WheelZoom : public ::testing::Test {
 protected:
  void SetUp() override {
    TheViewState.pivot = Vec3{10, 20, 30};
    RedrawFlags = 0;
  }
};

TEST_F(WheelZoom, ANotchIsAQuarterAndPartsOfANotchAreInProportion) {
  EXPECT_DOUBLE_EQ(WheelZoomFactor(120), 1.25);
  EXPECT_DOUBLE_EQ(WheelZoomFactor(-120), 0.8);
  EXPECT_DOUBLE_EQ(WheelZoomFactor(360), 1.25 * 1.25 * 1.25);
  // Parts of a notch multiply up to a whole one, so half a notch is the square root of 1.25, about
  // 1.118, not 1.125.
  EXPECT_DOUBLE_EQ(WheelZoomFactor(60) * WheelZoomFactor(60), 1.25);
  EXPECT_DOUBLE_EQ(WheelZoomFactor(0), 1.0);
}

TEST_F(WheelZoom, BothViewsScaleAboutThePivotsPointAndAQuarterFrameIsAsked) {
  TheViewState.requestedMatrix = ViewOfZoom(2.0);
  TheViewState.toolStartMatrix = ViewOfZoom(1.0);
  ZoomByWheel(120);
  EXPECT_NEAR(ViewZoom(TheViewState.requestedMatrix), 2.5, 1e-6);
  EXPECT_NEAR(ViewZoom(TheViewState.toolStartMatrix), 1.25, 1e-6);
  for (const Mat4* view : {&TheViewState.requestedMatrix, &TheViewState.toolStartMatrix}) {
    const Vec3 pivot = TransformPoint(*view, TheViewState.pivot);
    EXPECT_NEAR(pivot.x, 150, 1e-3);
    EXPECT_NEAR(pivot.y, 100, 1e-3);
  }
  // No full-detail bit: the quarter level first, refined afterwards.
  EXPECT_EQ(RedrawFlags.load(), RF_REPAINT | RF_RENDER);
}

TEST_F(WheelZoom, TheZoomStaysWithinItsLimitsAndAViewBeyondThemIsNotPulledBack) {
  // From 999 a notch up would give 1248.75 and stops at the limit; 5000, already beyond it, stays
  // put when turned further out but may come back, to 5000 * 0.8 = 4000.
  const struct {
    double zoom;
    int turn;
    double expected;
  } cases[] = {
      {999.0, 120, MostWheelZoom},     {0.0011, -120, LeastWheelZoom},
      {5000.0, 120, 5000.0},           {5000.0, -120, 4000.0},
      {0.0001, -120, 0.0001},          {1.0, 32767, MostWheelZoom},
      {1.0, -32768, LeastWheelZoom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " turned " << c.turn);
    TheViewState.requestedMatrix = ViewOfZoom(c.zoom);
    ZoomByWheel(c.turn);
    // A ratio, so that one tolerance serves zooms from 0.0001 to 5000.
    EXPECT_NEAR(ViewZoom(TheViewState.requestedMatrix) / c.expected, 1.0, 1e-5);
  }
}

TEST_F(WheelZoom, AViewWithoutAZoomIsLeftAlone) {
  TheViewState.requestedMatrix = ViewOfZoom(0.0);
  ZoomByWheel(120);
  EXPECT_EQ(ViewZoom(TheViewState.requestedMatrix), 0.0);
  ZoomByWheel(0);
}

}  // namespace
