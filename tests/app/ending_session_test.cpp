// Ending the program: however busy the drawing thread is, the settings are written first and
// the process ends without a crash; the memory error of the render buffers ends it at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/drawing_thread.h"
#include "geom/view_lock.h"
#include "platform/win/win.h"
#include "tests/app/session_fixture.h"

namespace {

namespace fs = std::filesystem;

class QuitWhileDrawing : public testing::TestWithParam<int> {};

TEST_P(QuitWhileDrawing, WritesTheSettingsAndEndsCleanly) {
  const int busyMilliseconds = GetParam();
  InChildProcess(TestDirectory(), [busyMilliseconds] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    BusyUser user(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(busyMilliseconds));
    session.host().answerMessageBox(MBID_YES);
    session.host().pressKey(nullptr, VK_F3);
    const int code = session.waitForExit();
    user.stop();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::file_size("quorb.CFG"), 52u);
    // The child now ends normally: the static objects go while the parked drawing thread
    // still exists.
  });
}

INSTANTIATE_TEST_SUITE_P(AfterMilliseconds, QuitWhileDrawing, testing::Values(0, 7, 60, 250));

TEST(EndingSession, QuitWhileTheSceneIsBuiltWaitsForTheBuildAndEndsCleanly) {
  InChildProcess(TestDirectory(), [] {
    std::unique_lock<std::mutex> hold(ViewLock());
    Session session;
    ASSERT_TRUE(WaitFor([&] { return session.field(0) == "Please wait..."; }));
    session.host().answerMessageBox(MBID_YES);
    session.host().pressKey(nullptr, VK_F3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hold.unlock();
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(fs::file_size("quorb.CFG"), 52u);
  });
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AddressSpaceIsReserved = true;  // the sanitizers reserve terabytes up front
#else
constexpr bool AddressSpaceIsReserved = false;
#endif

// A host that reports every message box on a pipe before answering it, so that the parent
// learns of a box even when the process ends right after it.
class ReportingHost : public HeadlessHost {
 public:
  explicit ReportingHost(int fd) : fd_(fd) {}
  void showMessageBox(const HostMessageBox& box) override {
    const std::string line = box.text + "\n";
    if (write(fd_, line.data(), line.size()) < 0) std::perror("write");
    HeadlessHost::showMessageBox(box);
  }

 private:
  int fd_;
};

long VirtualBytes() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

TEST(EndingSession, RenderBuffersThatCannotBeAllocatedShowTheMemoryErrorAndEndWithCodeOne) {
  if (AddressSpaceIsReserved) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
  int boxes[2];
  ASSERT_EQ(pipe(boxes), 0);
  const ChildResult result = RunChild(TestDirectory(), [&boxes] {
    close(boxes[0]);
    static ReportingHost host(boxes[1]);
    Session session({}, "quorb", &host);
    ASSERT_TRUE(session.waitForFirstFrame());
    // Room for a wide window's own pixels, not for its frame buffer and picture as well.
    const LONG width = 8000, height = 1200;
    struct rlimit limit{};
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(VirtualBytes()) + static_cast<rlim_t>(width) * height * 4 + (8 << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    session.host().placeWindow(session.frame(), RECTL{0, 0, width, height});
    // The drawing thread ends the process; this wait only runs out if it does not.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    ADD_FAILURE() << "the process went on after the memory error";
  });
  close(boxes[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(boxes[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(boxes[0]);
  EXPECT_EQ(result.signal, 0) << "the process crashed";
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_FALSE(result.bodyPassed);
  EXPECT_EQ(said, "Не могу выделить память\n");
  EXPECT_FALSE(fs::exists(TestDirectory() / "quorb.CFG")) << "the settings were saved";
}

}  // namespace
