// The object build's progress text in status field 3, seen through a host that records every
// text the field is given.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "geom/normal_directions.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "resources/resources.h"
#include "scene/density_generators.h"
#include "scene/object_build.h"
#include "scene/volume_smoothing.h"
#include "shell/status_line.h"
#include "tests/scene/scene_fixture.h"

namespace {

constexpr ULONG BuildField = 604;

class RecordingHost : public HeadlessHost {
 public:
  void windowChanged(const HostWindow& window) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (window.id == BuildField && window.text != last_[window.window]) texts_.push_back(window.text);
      last_[window.window] = window.text;
    }
    HeadlessHost::windowChanged(window);
  }
  std::vector<std::string> texts() {
    std::lock_guard<std::mutex> guard(mutex_);
    return texts_;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    texts_.clear();
  }
  // While racing, every reading of the clock is a second after the one before, however
  // quickly the build runs.
  int64_t currentTime() override {
    if (racing_.load()) advanceClock(1000);
    return HeadlessHost::currentTime();
  }
  void race(bool on) { racing_.store(on); }

 private:
  std::atomic<bool> racing_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::map<HWND, std::string> last_;
};

RecordingHost& Recorder() {
  static RecordingHost* host = new RecordingHost;
  return *host;
}

class BuildProgress : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WinSetHost(&Recorder());
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(RegisterResources());
    StatusLineWindow = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, StatusDialogProc, 0, ID_STATUS_DIALOG, nullptr);
    ASSERT_NE(StatusLineWindow, nullptr);
    BuildDirectionTable(32);
    // The ring, smoothed, as the start-up build stores it.
    TestVolume raw(240, 240, 50);
    std::vector<uint8_t> smoothed(raw.bytes.size() + 2, 0);
    raw.bytes.resize(raw.bytes.size() + 2);
    GenerateClockCase(raw.bytes.data(), 240, 240, 50);
    SmoothVolume(raw.bytes.data(), smoothed.data(), 240, 240, 50);
    ring_ = new TestVolume(240, 240, 50);
    std::copy(smoothed.begin(), smoothed.end() - 2, ring_->bytes.begin());
  }
  static void TearDownTestSuite() {
    delete ring_;
    WinDestroyWindow(StatusLineWindow);
    StatusLineWindow = nullptr;
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  void SetUp() override {
    WinSetDlgItemText(StatusLineWindow, BuildField, "before");
    Recorder().clear();
  }
  static std::string Field() {
    char text[64];
    WinQueryDlgItemText(StatusLineWindow, BuildField, sizeof text, text);
    return text;
  }

  static HAB hab_;
  static HMQ hmq_;
  static TestVolume* ring_;
};

HAB BuildProgress::hab_ = nullptr;
HMQ BuildProgress::hmq_ = nullptr;
TestVolume* BuildProgress::ring_ = nullptr;

int32_t Total(const VoxelSlice* slices, int32_t planes) {
  int32_t total = 0;
  for (int32_t k = 0; k < planes; ++k) total += slices[k].count;
  return total;
}

TEST_F(BuildProgress, ProgressTextsComeAtMostEvery200MillisecondsAndTheFieldEndsEmpty) {
  // Each text needs more than 200 ms on the clock since the build began or since the text
  // before; a quick build (the usual case outside the sanitizers) shows none.
  const ULONG start = WinGetCurrentTime(nullptr);
  VoxelObject* object = BuildFromVolume("progress-quick.img", *ring_, 44);
  const ULONG elapsed = WinGetCurrentTime(nullptr) - start;
  ASSERT_NE(object, nullptr);
  const std::vector<std::string> texts = Recorder().texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "");
  EXPECT_LE(texts.size() - 1, elapsed / 201) << "after " << elapsed << " ms";
  EXPECT_EQ(Field(), "");
  delete object;
}

TEST_F(BuildProgress, RejectedImageLeavesTheFieldAlone) {
  EXPECT_EQ(ReadVoxelImage("progress-missing.img", 0, 0, 44), nullptr);
  EXPECT_TRUE(Recorder().texts().empty());
  EXPECT_EQ(Field(), "before");
}

TEST_F(BuildProgress, ShowsBothTotalsSoFarWhenMoreThan200MillisecondsPass) {
  // The clock races ahead while the build runs, so that plane after plane sees more than
  // 200 ms since the last text.
  Recorder().race(true);
  VoxelObject* object = BuildFromVolume("progress-slow.img", *ring_, 44);
  Recorder().race(false);
  ASSERT_NE(object, nullptr);
  const int32_t full = Total(object->fullSlices, 50);
  const int32_t quarter = Total(object->quarterSlices, 50);
  const std::vector<std::string> texts = Recorder().texts();
  ASSERT_GE(texts.size(), 2u);
  std::printf("%zu progress texts, the first %s\n", texts.size() - 1, texts.front().c_str());
  EXPECT_EQ(texts.back(), "");
  int32_t lastFull = 0;
  int32_t lastQuarter = 0;
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    int32_t shownFull = -1;
    int32_t shownQuarter = -1;
    char rest = 0;
    ASSERT_EQ(std::sscanf(texts[i].c_str(), "Voxels=%d %d%c", &shownFull, &shownQuarter, &rest), 2) << texts[i];
    EXPECT_GE(shownFull, lastFull);
    EXPECT_GE(shownQuarter, lastQuarter);
    EXPECT_LE(shownFull, full);
    EXPECT_LE(shownQuarter, quarter);
    // The quarter level is built after the full level is complete.
    if (shownQuarter > 0) {
      EXPECT_EQ(shownFull, full);
    }
    lastFull = shownFull;
    lastQuarter = shownQuarter;
  }
  EXPECT_EQ(Field(), "");
  delete object;
}

}  // namespace
