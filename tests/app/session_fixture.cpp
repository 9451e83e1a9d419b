/*
 * Runs a test's body in a forked child with its own working directory, so that each session starts
 * with fresh program state and may end its process without taking the test runner along. The child
 * reports back twice, by its exit status and by one byte on a pipe, and the parent turns these
 * into test failures. Inside the child, Session drives the program through the headless host while
 * the window and drawing threads work on their own, so the helpers wait for those threads before a
 * test looks at results.
 */
#include "tests/app/session_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/wait_until.h"
#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Longer than WaitLimit, so that a single wait that runs out is reported by the child itself
// before the parent kills it.
constexpr auto ChildLimit = std::chrono::minutes(2);
constexpr auto WaitLimit = std::chrono::seconds(30);
constexpr int64_t TickPeriod = 1000;

}  // namespace

// Needs a running test, whose name it uses. Parameterised names contain slashes, which would make
// nested folders, and the process id keeps parallel runs apart. Whatever an earlier call left
// there is deleted.
fs::path TestDirectory(const std::string& tag) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name() + tag;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const fs::path dir =
      fs::path(testing::TempDir()) / ("quorb-session-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ChildResult RunChild(const fs::path& dir, const std::function<void()>& body) {
  ChildResult result;
  // A child whose body ran to its end without a failure says so on the pipe: a program that
  // ends the process by itself on the way says nothing, whatever its exit code.
  int passed[2];
  if (pipe(passed) != 0) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (child == 0) {
    close(passed[0]);
    fs::create_directories(dir);
    fs::current_path(dir);
    body();
    if (!testing::Test::HasFailure() && write(passed[1], "1", 1) != 1) std::_Exit(1);
    close(passed[1]);
    std::fflush(nullptr);
    // A normal exit: the program's static objects go while its parked threads still exist.
    std::exit(testing::Test::HasFailure() ? 1 : 0);
  }
  // With the parent's write end open, the read below would wait forever for a child that wrote
  // nothing.
  close(passed[1]);
  const auto deadline = steady_clock::now() + ChildLimit;
  int status = 0;
  for (;;) {
    // Polled without blocking, so that the deadline can be checked; after the kill a blocking wait
    // collects the child.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      close(passed[0]);
      ADD_FAILURE() << "the session did not end within two minutes";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  char said = 0;
  // The child is gone by now: either its byte lies in the pipe or the read returns 0 at once.
  result.bodyPassed = read(passed[0], &said, 1) == 1 && said == '1';
  close(passed[0]);
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  } else {
    result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

// The order matters: a signal or a failing exit status explains itself, and only an exit with 0
// leaves the missing byte as the sole sign of an early end.
void InChildProcess(const fs::path& dir, const std::function<void()>& body) {
  const ChildResult result = RunChild(dir, body);
  if (result.signal != 0) {
    ADD_FAILURE() << "the session was ended by signal " << result.signal;
  } else if (result.exitCode != 0) {
    ADD_FAILURE() << "the session failed (exit status " << result.exitCode
                  << "); its failures are printed above";
  } else if (!result.bodyPassed) {
    ADD_FAILURE() << "the session ended before its test did; its failures are printed above";
  }
}

bool WaitFor(const std::function<bool()>& ready) { return WaitUntil(ready, WaitLimit); }

namespace {

// The fields are filled in by hand and must agree: month 11 is December, year 126 is 2026, and the
// 24th is a Thursday, day 357 counted from 0.
std::tm ChristmasEve(int hour, int minute, int second) {
  std::tm time{};
  time.tm_sec = second;
  time.tm_min = minute;
  time.tm_hour = hour;
  time.tm_mday = 24;
  time.tm_mon = 11;
  time.tm_year = 126;
  time.tm_wday = 4;
  time.tm_yday = 357;
  return time;
}

}  // namespace

Session::Session(SessionOptions options, std::string programPath, HeadlessHost* host)
    : session_(host ? *host : DefaultHeadlessHost(), std::move(options), std::move(programPath),
               ChristmasEve(10, 0, 0)) {}

void Session::setTime(int hour, int minute, int second) {
  session_.setTime(ChristmasEve(hour, minute, second));
}

bool Session::waitForFirstFrame() {
  return WaitFor([] { return ReadDrawingRecord().passes > 0 && DrawingIsIdle(); });
}

void Session::syncWindowThread() {
  if (!session_.syncWindowThread(WaitLimit)) {
    ADD_FAILURE() << "the window thread did not come back to its message loop";
  }
}

// Waits for idleness too, so a refinement that follows the first pass is already counted when this
// returns.
bool Session::waitForPassesAbove(uint64_t passes) {
  return WaitFor([passes] { return ReadDrawingRecord().passes > passes && DrawingIsIdle(); });
}

void Session::tick() {
  host().advanceClock(TickPeriod);
  syncWindowThread();
  WaitFor(DrawingIsIdle);
}

// Index 0 is item 601, so field(2) reads item 603.
std::string Session::field(int index) const {
  // Found through the host: the program's own handle is the window thread's to read.
  char text[128] = {};
  WinQueryDlgItemText(session_.host().findWindow(HostWindowKind::dialog, 600), 601 + index,
                      sizeof text, text);
  return text;
}

HWND Session::frame() const { return TheProgram.frame; }

HWND Session::renderWindow() const { return RenderWindow(); }

int Session::quitWithF3() {
  // Set before the key is pressed, because the window thread may ask the question before this
  // thread goes on.
  host().answerMessageBox(MBID_YES);
  host().pressKey(nullptr, VK_F3);
  return waitForExit();
}

int Session::waitForExit() {
  int exitCode = -1;
  if (!session_.waitForExit(WaitLimit, &exitCode)) {
    // The window thread still runs: the child process fails the test and ends at once.
    ADD_FAILURE() << "the program did not end";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  return exitCode;
}

// The frame is taken here, on the test's thread: the shut-down forgets it while this user is
// still busy.
BusyUser::BusyUser(Session& session)
    : session_(session), frame_(session.frame()), thread_([this] { run(); }) {}

BusyUser::~BusyUser() { stop(); }

// May be called early and again by the destructor: the second call finds nothing to join. The join
// keeps the thread from outliving the session it refers to.
void BusyUser::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void BusyUser::run() {
  for (int step = 0; !stop_; ++step) {
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      TheViewState.requestedMatrix =
          MatMultiply(TheViewState.viewMatrix, MatRotateZ(0.01f * static_cast<float>(step)));
    }
    RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE);
    if (step % 5 == 0) {
      // Steps 0, 5 up to 30 give 0, 20 up to 120, and step 35 starts again at 0, so the frame goes
      // from 640 by 480 to 760 by 600.
      const LONG grow = (step / 5) % 7 * 20;
      session_.host().placeWindow(frame_, RECTL{100, 100, 740 + grow, 580 + grow});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PointerTo(Session& session, LONG x, LONG y) {
  ASSERT_TRUE(session.host().movePointerTo(session.renderWindow(), POINTL{x, y}));
  session.syncWindowThread();
}

// Button 2 asks for the tool menu at the pointer; the item is chosen from it.
void ChooseTool(Session& session, ULONG item) {
  session.host().clickButton2();
  // The menu is opened on the window thread, so the item can be chosen only after this wait.
  session.syncWindowThread();
  ASSERT_TRUE(session.host().choosePopupItem(item)) << "no tool menu with item " << item;
  session.syncWindowThread();
}

// Copied under the lock, so the drawing thread cannot be seen halfway through a change.
Mat4 RequestedView() {
  std::lock_guard<std::mutex> guard(ViewLock());
  return TheViewState.requestedMatrix;
}

Vec3 PivotOn(const Mat4& view) {
  std::lock_guard<std::mutex> guard(ViewLock());
  return TransformPoint(view, TheViewState.pivot);
}
