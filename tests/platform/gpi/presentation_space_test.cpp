/*
 * Checks the life cycle of device contexts and presentation spaces and the rules for their
 * handles. A context is opened first, a space is created on it, and the space must be destroyed
 * before the context can be closed; a space made directly on a surface needs no context. Tables of
 * cases go through the accepted and refused arguments, and further tests pass null, foreign and
 * stale handles and positions outside the surface. Failure shows in the return value: null, 0 or
 * GPI_ALTERROR, depending on the call.
 */
#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"
#include "tests/platform/gpi/surface_fixture.h"

namespace {

// Kept as a bare number so that the first test can compare it with the combination of the named
// flags.
constexpr ULONG kMemoryPsOptions = 0x5008;

// The count of 4 covers the four members of data. The caller closes the context, after destroying
// any space associated with it.
HDC OpenDisplayMemoryDC() {
  const DEVOPENSTRUC data{"Display", nullptr, nullptr, nullptr};
  return DevOpenDC(nullptr, OD_MEMORY, "*", 4, &data, nullptr);
}

TEST(PresentationSpaceOptions, TheThreeFlagsMakeTheMemorySpaceValue) {
  EXPECT_EQ(PU_PELS | GPIT_MICRO | GPIA_ASSOC, kMemoryPsOptions);
}

// A memory context brings no pixels of its own. The space is valid and can be destroyed normally,
// but it has no surface and a fill reports 0.
TEST(PresentationSpace, MemorySpaceDrawsNowhereUntilABitmapIsSelected) {
  HDC dc = OpenDisplayMemoryDC();
  ASSERT_NE(dc, nullptr);
  const SIZEL size{0, 0};
  HPS ps = GpiCreatePS(nullptr, dc, &size, kMemoryPsOptions);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(GpiQuerySurface(ps), nullptr);
  const RECTL rect{0, 0, 4, 4};
  EXPECT_EQ(WinFillRect(ps, &rect, CLR_GREEN), 0);
  EXPECT_EQ(GpiDestroyPS(ps), 1);
  EXPECT_EQ(DevCloseDC(dc), 1);
}

// Draws through one space and reads through the other, which works only if both refer to the same
// surface and not to copies.
TEST(PresentationSpace, SurfaceContextAndSurfaceSpaceDrawIntoTheSurface) {
  auto surface = std::make_shared<PixelSurface>(8, 8);
  HDC dc = DevOpenSurfaceDC(surface);
  ASSERT_NE(dc, nullptr);
  HPS viaContext = GpiCreatePS(nullptr, dc, nullptr, kMemoryPsOptions);
  HPS direct = GpiCreateSurfacePS(surface);
  ASSERT_NE(viaContext, nullptr);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(GpiQuerySurface(viaContext), surface);
  EXPECT_EQ(GpiQuerySurface(direct), surface);

  // Right and top are exclusive, so this covers just the pixel (2, 3) that is queried below.
  const RECTL rect{2, 3, 3, 4};
  ASSERT_EQ(WinFillRect(viaContext, &rect, CLR_CYAN), 1);
  const POINTL point{2, 3};
  EXPECT_EQ(GpiQueryPel(direct, &point), StandardColourRgb(CLR_CYAN));

  EXPECT_EQ(DevCloseDC(dc), 0) << "a context with an associated space must stay open";
  EXPECT_EQ(GpiDestroyPS(viaContext), 1);
  // The direct space still exists at this point, but it is not associated with the context and
  // does not keep it open.
  EXPECT_EQ(DevCloseDC(dc), 1);
  EXPECT_EQ(DevCloseDC(dc), 0) << "a closed context is unknown";
  EXPECT_EQ(GpiDestroyPS(direct), 1);
  EXPECT_EQ(GpiDestroyPS(direct), 0) << "a destroyed space is unknown";
}

TEST(PresentationSpace, CreationChecksOptionsSizeAndContext) {
  HDC dc = OpenDisplayMemoryDC();
  ASSERT_NE(dc, nullptr);
  // Its address serves as a handle that was never issued.
  int foreign = 0;
  struct Case {
    const char* what;
    HDC dc;
    SIZEL size;
    ULONG options;
    bool created;
  };
  // The refused cases each differ from the accepted memory space in a single argument, so a
  // failure points at the check concerned. The second case shows that GPIT_MICRO and a size of 0
  // are not required.
  const Case cases[] = {
      {"the memory space options", dc, {0, 0}, kMemoryPsOptions, true},
      {"a normal space", dc, {640, 480}, PU_PELS | GPIA_ASSOC, true},
      {"no pel units", dc, {0, 0}, GPIT_MICRO | GPIA_ASSOC, false},
      {"not associated", dc, {0, 0}, PU_PELS | GPIT_MICRO, false},
      {"an unknown option bit", dc, {0, 0}, kMemoryPsOptions | 0x0100, false},
      {"a negative width", dc, {-1, 0}, kMemoryPsOptions, false},
      {"a negative height", dc, {0, INT_MIN}, kMemoryPsOptions, false},
      {"no context", nullptr, {0, 0}, kMemoryPsOptions, false},
      {"a foreign context", reinterpret_cast<HDC>(&foreign), {0, 0}, kMemoryPsOptions, false},
  };
  for (const Case& c : cases) {
    HPS ps = GpiCreatePS(nullptr, c.dc, &c.size, c.options);
    EXPECT_EQ(ps != nullptr, c.created) << c.what;
    // A space left over here would keep the context from closing at the end of the test.
    if (ps != nullptr) {
      EXPECT_EQ(GpiDestroyPS(ps), 1);
    }
  }
  EXPECT_EQ(DevCloseDC(dc), 1);
}

TEST(DeviceContext, OpensOnlyMemoryContextsOfTheDisplay) {
  // Stays open during the loop, because one case passes it as the compatible context.
  HDC open = OpenDisplayMemoryDC();
  ASSERT_NE(open, nullptr);
  int foreign = 0;
  struct Case {
    const char* what;
    LONG type;
    LONG count;
    const char* deviceName;
    bool withData;
    HDC compatible;
    bool opened;
  };
  // The count and the data have to agree: 0 items may come without data, 4 may not. A null device
  // name inside existing data is accepted as the default device.
  const Case cases[] = {
      {"display, four items", OD_MEMORY, 4, "Display", true, nullptr, true},
      {"any letter case", OD_MEMORY, 4, "DISPLAY", true, nullptr, true},
      {"default device", OD_MEMORY, 4, nullptr, true, nullptr, true},
      {"no items", OD_MEMORY, 0, nullptr, false, nullptr, true},
      {"compatible with an open context", OD_MEMORY, 1, "Display", true, open, true},
      {"another device type", OD_MEMORY + 1, 4, "Display", true, nullptr, false},
      {"another device", OD_MEMORY, 4, "Printer", true, nullptr, false},
      {"a name that only starts like it", OD_MEMORY, 4, "Displays", true, nullptr, false},
      {"items counted but missing", OD_MEMORY, 4, nullptr, false, nullptr, false},
      {"too many items", OD_MEMORY, 5, "Display", true, nullptr, false},
      {"a negative count", OD_MEMORY, -1, "Display", true, nullptr, false},
      {"a foreign compatible context", OD_MEMORY, 4, "Display", true,
       reinterpret_cast<HDC>(&foreign), false},
  };
  for (const Case& c : cases) {
    const DEVOPENSTRUC data{c.deviceName, nullptr, nullptr, nullptr};
    // The data pointer is null where withData is false, whatever name the case holds.
    HDC dc = DevOpenDC(nullptr, c.type, "*", c.count, c.withData ? &data : nullptr, c.compatible);
    EXPECT_EQ(dc != nullptr, c.opened) << c.what;
    if (dc != nullptr) {
      EXPECT_EQ(DevCloseDC(dc), 1);
    }
  }
  EXPECT_EQ(DevCloseDC(open), 1);
  EXPECT_EQ(DevOpenSurfaceDC(nullptr), nullptr);
  EXPECT_EQ(GpiCreateSurfacePS(nullptr), nullptr);
}

TEST(PresentationSpace, NullForeignAndStaleHandlesAreRejected) {
  auto surface = MakePatternSurface(4, 4, 1);
  // Destroyed at once, so the value was a valid handle to this very surface but no longer is.
  HPS stale = GpiCreateSurfacePS(surface);
  ASSERT_EQ(GpiDestroyPS(stale), 1);
  int foreign = 0;
  const POINTL point{1, 1};
  const RECTL rect{0, 0, 4, 4};
  for (HPS bad : {static_cast<HPS>(nullptr), reinterpret_cast<HPS>(&foreign), stale}) {
    EXPECT_EQ(GpiQuerySurface(bad), nullptr);
    EXPECT_EQ(GpiQueryPel(bad, &point), GPI_ALTERROR);
    EXPECT_EQ(GpiSetColor(bad, CLR_GREEN), 0);
    EXPECT_EQ(GpiSetMix(bad, FM_XOR), 0);
    EXPECT_EQ(GpiCreateLogColorTable(bad, 0, LCOLF_RGB, 0, 0, nullptr), 0);
    EXPECT_EQ(WinFillRect(bad, &rect, CLR_GREEN), 0);
    EXPECT_EQ(GpiDestroyPS(bad), 0);
  }
  EXPECT_EQ(DevCloseDC(nullptr), 0);
  EXPECT_EQ(DevCloseDC(reinterpret_cast<HDC>(&foreign)), 0);
  // The fills in the loop cover the whole 4 x 4 surface, so a handle that was still honoured would
  // show up as changed pixels.
  EXPECT_EQ(ReadPixels(*surface), ReadPixels(*MakePatternSurface(4, 4, 1)));
}

TEST(PresentationSpace, QueryPelAnswersOnlyInsideTheSurface) {
  auto surface = MakePatternSurface(5, 3, 7);
  HPS ps = GpiCreateSurfacePS(surface);
  // The last pixel inside a 5 x 3 surface. The first four positions below lie one step beyond each
  // side, and the extreme ones would overflow an index computed before the range check.
  const POINTL inside{4, 2};
  // The pattern stays within 24 bits, so the cast to LONG keeps its value.
  EXPECT_EQ(GpiQueryPel(ps, &inside), static_cast<LONG>(PatternPixel(4, 2, 7)));
  for (POINTL outside : {POINTL{5, 0}, POINTL{0, 3}, POINTL{-1, 0}, POINTL{0, -1},
                         POINTL{INT_MAX, INT_MAX}, POINTL{INT_MIN, INT_MIN}}) {
    EXPECT_EQ(GpiQueryPel(ps, &outside), GPI_ALTERROR) << outside.x << ", " << outside.y;
  }
  EXPECT_EQ(GpiQueryPel(ps, nullptr), GPI_ALTERROR);
  GpiDestroyPS(ps);
}

}  // namespace
