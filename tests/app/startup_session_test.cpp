// Starting the program: the configuration it finds, the build of the scene, the first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <ostream>
#include <chrono>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/wait_until.h"
#include "geom/light.h"
#include "geom/view_lock.h"
#include "platform/win/win.h"
#include "shell/config_record.h"
#include "tests/app/session_fixture.h"

namespace {

namespace fs = std::filesystem;

// Starts the whole program in a child process, each time with a different quorb.CFG or none, and
// checks what it uses from the file and what it saves. A test writes the file with WriteBytes
// before it makes the Session, because the file is read at the start. It then waits for the first
// frame, compares the light, colour and frame placement in use, and reads the saved file only
// after quitWithF3 has ended the program. SavedRecord supplies a valid record whose light and
// colour differ from the defaults, so that a file that was taken can be told from one that was
// ignored.
ConfigRecord SavedRecord(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  ConfigRecord record = DefaultConfig;
  record.backgroundColour = 0x00123456;
  record.lampBrightness = 2.5f;
  record.lightDirection[0] = 0.0f;
  record.lightDirection[1] = 3.0f;
  record.lightDirection[2] = 4.0f;
  record.frameX = x;
  record.frameY = y;
  record.frameWidth = cx;
  record.frameHeight = cy;
  return record;
}

// The size is the caller's, so a file can be made too short or too long on purpose. The stream
// closes on return, which puts the bytes in place before a Session starts.
void WriteBytes(const fs::path& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void ExpectDefaultsInUse() {
  const Vec3 light = CopyLightDirection();
  // The default direction is (15, 15, 20), in use at unit length: 225 + 225 + 400 = 850, whose
  // root is about 29.15, which gives roughly 0.514, 0.514 and 0.686.
  const double length = std::sqrt(850.0);
  EXPECT_FLOAT_EQ(light.x, static_cast<float>(15.0 / length));
  EXPECT_FLOAT_EQ(light.y, static_cast<float>(15.0 / length));
  EXPECT_FLOAT_EQ(light.z, static_cast<float>(20.0 / length));
  EXPECT_EQ(LoadLampBrightness(), 1.0f);
  EXPECT_EQ(LoadBackgroundColour(), 0x00807060u);
}

TEST(StartupSession, WithoutConfigurationUsesTheDefaultsAndWritesTheFileAtTheEnd) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ExpectDefaultsInUse();
    char title[64] = {};
    WinQueryWindowText(session.frame(), sizeof title, title);
    EXPECT_STREQ(title, "Quorb");
    EXPECT_EQ(session.quitWithF3(), 0);
    // 52 bytes is the full length of a record; the damaged files below miss it by one byte on
    // either side. The file is looked at after the quit because it is written at the end.
    EXPECT_EQ(fs::file_size("quorb.CFG"), 52u);
  });
}

// Damaged files: the wrong length either way, or another version.
class DamagedConfiguration : public testing::TestWithParam<int> {};

TEST_P(DamagedConfiguration, IsIgnored) {
  // The lambda needs no capture because GetParam is a static function, and the forked child has
  // its own copy of the parameter.
  InChildProcess(TestDirectory(), [] {
    ConfigRecord record = SavedRecord(100, 100, 500, 400);
    // The buffer is longer than a record and zeroed, so the case of 53 bytes writes one defined
    // byte past the record's end.
    char bytes[60] = {};
    std::memcpy(bytes, &record, sizeof record);
    size_t size = sizeof record;
    switch (GetParam()) {
      case 0: size = 51; break;
      case 1: size = 53; break;
      // The length stays right here and only the version, the record's first eight bytes, differs,
      // so the version check is tested by itself.
      default: std::memcpy(bytes, "1.00.4\0\0", 8); break;
    }
    WriteBytes("quorb.CFG", bytes, size);
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ExpectDefaultsInUse();
    SWP placement;
    ASSERT_TRUE(WinQueryWindowPos(session.frame(), &placement));
    // The built-in placement puts the frame at x 160 on the default screen, so 100 could only come
    // from the file.
    EXPECT_NE(placement.x, 100) << "the damaged file's placement was applied";
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(FiftyOneFiftyThreeOtherVersion, DamagedConfiguration,
                         testing::Values(0, 1, 2));

struct PlacementCase {
  int32_t x;
  bool applied;
};

class SavedPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(SavedPlacement, IsAppliedOnlyForXBetweenZeroAndTwoThousand) {
  const PlacementCase c = GetParam();
  InChildProcess(TestDirectory(), [c] {
    const ConfigRecord record = SavedRecord(c.x, 77, 600, 450);
    WriteBytes("quorb.CFG", &record, sizeof record);
    // A screen wide enough for every x the rule takes.
    DefaultHeadlessHost().setScreenSize(SIZEL{2560, 1440});
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    SWP placement;
    ASSERT_TRUE(WinQueryWindowPos(session.frame(), &placement));
    if (c.applied) {
      EXPECT_EQ(placement.x, c.x);
      EXPECT_EQ(placement.y, 77);
      EXPECT_EQ(placement.cx, 600);
      EXPECT_EQ(placement.cy, 450);
    } else {
      // The built-in frame takes three quarters of the screen's width, 1920 of 2560, so a width of
      // 600 would mean that the refused placement was used.
      EXPECT_NE(placement.cx, 600);
    }
    // The file's light is normalised at the start, and its brightness and colour are in use.
    const Vec3 light = CopyLightDirection();
    // The file holds (0, 3, 4), of length 5, which becomes (0, 0.6, 0.8). This and the values
    // below hold in the refused cases too: a bad x drops the placement but not the rest of the
    // file.
    EXPECT_FLOAT_EQ(light.x, 0.0f);
    EXPECT_FLOAT_EQ(light.y, 0.6f);
    EXPECT_FLOAT_EQ(light.z, 0.8f);
    EXPECT_EQ(LoadLampBrightness(), 2.5f);
    EXPECT_EQ(LoadBackgroundColour(), 0x00123456u);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

// Both limits are exclusive: 1 and 1999 are the outermost values taken, 0 and 2000 the nearest
// ones refused.
INSTANTIATE_TEST_SUITE_P(XRule, SavedPlacement,
                         testing::Values(PlacementCase{1, true}, PlacementCase{1999, true},
                                         PlacementCase{0, false}, PlacementCase{2000, false},
                                         PlacementCase{-5, false}));

// A damaged file's placement could make a window too large to allocate, one that never
// appears, or one off every screen; each time the next start would find it again. Such a
// placement gives the built-in one, and the end saves what the frame had.
struct StoredPlacementCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  int32_t x, y, cx, cy;
  bool applied;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same one as the struct; without it a failure would show the parameter as raw bytes.
void PrintTo(const StoredPlacementCase& c, std::ostream* out) {
  *out << c.name << " (" << c.x << ", " << c.y << ") size " << c.cx << " x " << c.cy;
}

class StoredPlacement : public testing::TestWithParam<StoredPlacementCase> {};

TEST_P(StoredPlacement, IsAppliedOnlyWhenAWindowCanHaveItAndTheEndSavesTheFramesPlacement) {
  const StoredPlacementCase c = GetParam();
  InChildProcess(TestDirectory(), [c] {
    const ConfigRecord record = SavedRecord(c.x, c.y, c.cx, c.cy);
    WriteBytes("quorb.CFG", &record, sizeof record);
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    // The headless screen is 1280 x 1024; a new frame takes its middle three quarters.
    const SWP expected = c.applied ? SWP{0, c.x, c.y, c.cx, c.cy, nullptr, nullptr}
                                   : SWP{0, 160, 128, 960, 768, nullptr, nullptr};
    // The built-in values follow from the screen: an eighth of 1280 x 1024 is left free on each
    // side, which gives 160 and 128, and three quarters remain, 960 x 768.
    SWP placement;
    ASSERT_TRUE(WinQueryWindowPos(session.frame(), &placement));
    EXPECT_EQ(placement.x, expected.x);
    EXPECT_EQ(placement.y, expected.y);
    EXPECT_EQ(placement.cx, expected.cx);
    EXPECT_EQ(placement.cy, expected.cy);
    EXPECT_EQ(LoadBackgroundColour(), 0x00123456u) << "the rest of the file is taken";
    EXPECT_EQ(session.quitWithF3(), 0);
    // The record starts zeroed, so a file that is missing or empty leaves a width of 0, which no
    // expected placement has.
    ConfigRecord saved{};
    std::ifstream("quorb.CFG", std::ios::binary).read(reinterpret_cast<char*>(&saved), sizeof saved);
    EXPECT_EQ(saved.frameX, expected.x);
    EXPECT_EQ(saved.frameY, expected.y);
    EXPECT_EQ(saved.frameWidth, expected.cx);
    EXPECT_EQ(saved.frameHeight, expected.cy);
  });
}

// y counts upwards from the bottom of the screen. At y = -400 a height of 400 covers rows -400 to
// -1 and just misses the screen, while at y = -39 a height of 40 still reaches row 0. The largest
// side is 8192, and 8193 is refused. With INT32_MAX as the height, y + cy does not fit in 32 bits,
// so the check must not depend on that sum in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    SizeAndScreen, StoredPlacement,
    testing::Values(StoredPlacementCase{"ZeroWidth", 100, 100, 0, 400, false},
                    StoredPlacementCase{"NegativeHeight", 100, 100, 500, -500, false},
                    StoredPlacementCase{"HugeWidth", 100, 100, 100000, 400, false},
                    StoredPlacementCase{"LargestHeight", 100, 100, 500, INT32_MAX, false},
                    StoredPlacementCase{"JustAboveTheLargestWindow", 100, 100, 8193, 400, false},
                    StoredPlacementCase{"RightOfTheScreen", 1280, 100, 500, 400, false},
                    StoredPlacementCase{"AboveTheScreen", 100, 1024, 500, 400, false},
                    StoredPlacementCase{"BelowTheScreen", 100, -400, 500, 400, false},
                    StoredPlacementCase{"FarBelowTheScreen", 100, INT32_MIN, 500, 400, false},
                    // The largest window, reaching the screen by its last column or row.
                    StoredPlacementCase{"WidestAtTheLastColumn", 1279, -39, 8192, 40, true},
                    StoredPlacementCase{"TallestAtTheLastRow", 1279, 1023, 40, 8192, true}),
    [](const testing::TestParamInfo<StoredPlacementCase>& info) { return info.param.name; });

// What the lighting dialog cannot produce is brought into its range, as the dialog itself
// would bring it; the end saves what is in use.
struct DamagedLightingCase {
  const char* name;
  float brightness;
  uint32_t colour;
  // The value expected in use and in the saved file. It is compared exactly, and it is never NaN,
  // which would be unequal even to itself.
  float usedBrightness;
  uint32_t usedColour;
};

void PrintTo(const DamagedLightingCase& c, std::ostream* out) {
  *out << c.name << ": brightness " << c.brightness << ", colour " << std::hex << c.colour;
}

class DamagedLighting : public testing::TestWithParam<DamagedLightingCase> {};

TEST_P(DamagedLighting, IsBroughtIntoTheDialogsRange) {
  const DamagedLightingCase c = GetParam();
  InChildProcess(TestDirectory(), [c] {
    // The placement is one that is accepted, so the lighting values are all that is wrong with
    // this file.
    ConfigRecord record = SavedRecord(100, 100, 500, 400);
    record.lampBrightness = c.brightness;
    record.backgroundColour = c.colour;
    WriteBytes("quorb.CFG", &record, sizeof record);
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    EXPECT_EQ(LoadLampBrightness(), c.usedBrightness);
    EXPECT_EQ(LoadBackgroundColour(), c.usedColour);
    EXPECT_EQ(session.quitWithF3(), 0);
    ConfigRecord saved{};
    std::ifstream("quorb.CFG", std::ios::binary).read(reinterpret_cast<char*>(&saved), sizeof saved);
    EXPECT_EQ(saved.lampBrightness, c.usedBrightness);
    EXPECT_EQ(saved.backgroundColour, c.usedColour);
  });
}

constexpr float Infinity = std::numeric_limits<float>::infinity();

// Brightness is brought into 0.001 to 255, and NaN takes the lower end. Colours stay within 1 to
// 0xFFFFFF: 0 becomes 1, and so does 0xFFFFFFFF, but 0x01000000 becomes 0x101010 and not the upper
// end. The last case shows that the upper ends themselves pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    BrightnessAndColour, DamagedLighting,
    testing::Values(
        DamagedLightingCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0x123456,
                            0.001f, 0x123456},
        DamagedLightingCase{"Infinite", Infinity, 0x123456, 255.0f, 0x123456},
        DamagedLightingCase{"MinusInfinite", -Infinity, 0x123456, 0.001f, 0x123456},
        DamagedLightingCase{"Negative", -2.0f, 0x123456, 0.001f, 0x123456},
        DamagedLightingCase{"Zero", 0.0f, 0x123456, 0.001f, 0x123456},
        DamagedLightingCase{"AboveTheMost", 1000.0f, 0x123456, 255.0f, 0x123456},
        DamagedLightingCase{"BlackBackground", 2.5f, 0, 2.5f, 1},
        DamagedLightingCase{"ColourBeyondRgb", 2.5f, 0x01000000, 2.5f, 0x101010},
        DamagedLightingCase{"ColourWithTheTopBit", 2.5f, 0xFFFFFFFF, 2.5f, 1},
        DamagedLightingCase{"TheRangesEnds", 255.0f, 0xFFFFFF, 255.0f, 0xFFFFFF}),
    [](const testing::TestParamInfo<DamagedLightingCase>& info) { return info.param.name; });

TEST(StartupSession, ShowsPleaseWaitUntilTheFirstFrame) {
  InChildProcess(TestDirectory(), [] {
    // The worker stops at its first use of the view lock, after the first object is built
    // and while the wait text is up.
    std::unique_lock<std::mutex> hold(ViewLock());
    Session session;
    ASSERT_TRUE(WaitFor([&] { return session.field(0) == "Please wait..."; }));
    // The pause gives a frame that wrongly comes early the time to appear; without it the two
    // checks below could pass merely by being quick.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(session.field(0), "Please wait...");
    EXPECT_EQ(ReadDrawingRecord().passes, 0u) << "a frame came before the scene was built";
    // The worker goes on only from here, so waiting for the first frame before this line would run
    // into the time-out.
    hold.unlock();

    ASSERT_TRUE(session.waitForFirstFrame());
    EXPECT_EQ(session.field(0), "");
    // The first frame and the full redraw the worker asks for after it.
    const DrawingRecord record = ReadDrawingRecord();
    EXPECT_GE(record.passes, 2u);
    EXPECT_FALSE(record.lastPassQuarter);
    EXPECT_TRUE(record.lastPassFlags & 0x04) << "the second pass computes the shade tables";
    auto surface = WinQueryWindowSurface(session.renderWindow());
    ASSERT_TRUE(surface);
    uint32_t corner = 0, centre = 0;
    {
      // The surface's own mutex keeps the pixels still while they are read; both are copied out so
      // that the checks run without it.
      std::lock_guard<std::mutex> guard(surface->mutex());
      corner = surface->row(0)[0];
      centre = surface->row(surface->height() / 2)[surface->width() / 2];
    }
    EXPECT_EQ(corner, 0x00807060u) << "the background fills the corner";
    EXPECT_NE(centre, corner) << "the clock covers the centre";
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(StartupSession, ReadOnlyDirectoryGivesExitCodeOneAndTheProgramRunsAsUsual) {
  InChildProcess(TestDirectory(), [] {
    // Root writes anywhere: the child then gives up its rights, and the directory, made by
    // root, is read-only for the user it becomes.
    if (geteuid() == 0) {
      // The group goes first: once the user id is no longer root's, the process may not change its
      // group. The step cannot be undone, which is harmless in a child process that ends with the
      // test.
      ASSERT_EQ(setgid(65534), 0);
      ASSERT_EQ(setuid(65534), 0);
    } else {
      // Without the write right no file can be created here, while the execute right is still
      // needed to reach names inside the directory.
      fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    }
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    session.tick();
    // The tick fires, but the local time is the test's to set and stays at the session's start of
    // 10:00:00.
    EXPECT_EQ(session.field(0), "10:00:00");
    // The failed save shows only in the exit code; the frame and the tick before it came as in a
    // normal run.
    EXPECT_EQ(session.quitWithF3(), 1);
    EXPECT_FALSE(fs::exists("quorb.CFG"));
  });
}

}  // namespace
