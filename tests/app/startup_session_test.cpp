// Starting the program: the configuration it finds, the build of the scene, the first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <chrono>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "geom/light.h"
#include "geom/view_lock.h"
#include "platform/win/win.h"
#include "shell/config_record.h"
#include "tests/app/session_fixture.h"

namespace {

namespace fs = std::filesystem;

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

void WriteBytes(const fs::path& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void ExpectDefaultsInUse() {
  const Vec3 light = CopyLightDirection();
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
    EXPECT_EQ(fs::file_size("quorb.CFG"), 52u);
  });
}

// Damaged files: the wrong length either way, or another version.
class DamagedConfiguration : public testing::TestWithParam<int> {};

TEST_P(DamagedConfiguration, IsIgnored) {
  InChildProcess(TestDirectory(), [] {
    ConfigRecord record = SavedRecord(100, 100, 500, 400);
    char bytes[60] = {};
    std::memcpy(bytes, &record, sizeof record);
    size_t size = sizeof record;
    switch (GetParam()) {
      case 0: size = 51; break;
      case 1: size = 53; break;
      default: std::memcpy(bytes, "1.00.4\0\0", 8); break;
    }
    WriteBytes("quorb.CFG", bytes, size);
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ExpectDefaultsInUse();
    SWP placement;
    ASSERT_TRUE(WinQueryWindowPos(session.frame(), &placement));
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
      EXPECT_NE(placement.cx, 600);
    }
    // The file's light is normalised at the start, and its brightness and colour are in use.
    const Vec3 light = CopyLightDirection();
    EXPECT_FLOAT_EQ(light.x, 0.0f);
    EXPECT_FLOAT_EQ(light.y, 0.6f);
    EXPECT_FLOAT_EQ(light.z, 0.8f);
    EXPECT_EQ(LoadLampBrightness(), 2.5f);
    EXPECT_EQ(LoadBackgroundColour(), 0x00123456u);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(XRule, SavedPlacement,
                         testing::Values(PlacementCase{1, true}, PlacementCase{1999, true},
                                         PlacementCase{0, false}, PlacementCase{2000, false},
                                         PlacementCase{-5, false}));

TEST(StartupSession, ShowsPleaseWaitUntilTheFirstFrame) {
  InChildProcess(TestDirectory(), [] {
    // The worker stops at its first use of the view lock, after the first object is built
    // and while the wait text is up.
    std::unique_lock<std::mutex> hold(ViewLock());
    Session session;
    ASSERT_TRUE(WaitFor([&] { return session.field(0) == "Please wait..."; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(session.field(0), "Please wait...");
    EXPECT_EQ(ReadDrawingRecord().passes, 0u) << "a frame came before the scene was built";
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
      ASSERT_EQ(setgid(65534), 0);
      ASSERT_EQ(setuid(65534), 0);
    } else {
      fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    }
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    session.tick();
    EXPECT_EQ(session.field(0), "10:00:00");
    EXPECT_EQ(session.quitWithF3(), 1);
    EXPECT_FALSE(fs::exists("quorb.CFG"));
  });
}

}  // namespace
