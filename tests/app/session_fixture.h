// Whole sessions of the program on the headless host, for tests that play the user. The
// program's state lives for the process (its drawing thread is never joined), so every
// session runs in a child process of its own, in a fresh directory of its own.
#pragma once

#include <atomic>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/startup.h"
#include "app/test_support/headless_session.h"
#include "geom/matrix.h"
#include "geom/vector.h"
#include "platform/host/headless/headless_host.h"
#include "platform/types.h"

// How a child process ended.
struct ChildResult {
  int exitCode = -1;        // -1 after a signal or a time-out
  int signal = 0;           // the signal that ended it, or 0
  bool bodyPassed = false;  // the body ran to its end without a failure
};
// Runs body in a forked child process whose current directory is dir (made when missing);
// the child is killed after two minutes. Call it only while the test process runs no other
// thread.
ChildResult RunChild(const std::filesystem::path& dir, const std::function<void()>& body);
// The same, failing the calling test unless the body passed and the child exited with 0.
void InChildProcess(const std::filesystem::path& dir, const std::function<void()>& body);
// A fresh directory for the calling test (case is added to its name), emptied first.
std::filesystem::path TestDirectory(const std::string& tag = "");

// Waits up to thirty seconds for ready; true when it became true.
bool WaitFor(const std::function<bool()>& ready);

// The program running on its own window thread, with the headless host's clock held and the
// clock's local time given by the test.
class Session {
 public:
  // The time starts at 10:00:00 on 24 December 2026 (a Thursday). programPath names the
  // configuration file ("quorb" gives "quorb.CFG"). host: the default headless host, or one
  // of the test's that lives as long as the process.
  explicit Session(SessionOptions options = {}, std::string programPath = "quorb",
                   HeadlessHost* host = nullptr);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  HeadlessHost& host() { return session_.host(); }
  void setTime(int hour, int minute, int second);

  // Waits for the first frame and for the drawing side to fall idle; false when it does not.
  bool waitForFirstFrame();
  // Waits until the window thread has handled everything that was pending for it.
  void syncWindowThread();
  // Waits until the drawing thread has run more than passes passes and fell idle.
  bool waitForPassesAbove(uint64_t passes);
  // Lets one period of the clock's timer pass and waits for the tick and what it drew.
  void tick();

  // Status-line field 0..3.
  std::string field(int index) const;
  HWND frame() const;
  HWND renderWindow() const;

  // F3, answered Yes; returns the exit code once the program has ended (-1 if it did not).
  int quitWithF3();
  // Waits for the program to end by itself; the exit code, or -1 after thirty seconds.
  int waitForExit();

 private:
  HeadlessSession session_;
};

// Keeps the drawing thread busy from a thread of its own: a new view and a resize every
// millisecond, as a drag does.
class BusyUser {
 public:
  explicit BusyUser(Session& session);
  ~BusyUser();
  BusyUser(const BusyUser&) = delete;
  BusyUser& operator=(const BusyUser&) = delete;
  void stop();

 private:
  void run();

  Session& session_;
  const HWND frame_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Playing the mouse tools: the pointer to a point of the render window, and an item chosen
// from the tool menu that button 2 asks for at the pointer; each waits for the window thread.
void PointerTo(Session& session, LONG x, LONG y);
void ChooseTool(Session& session, ULONG item);
// The view the window thread asks for, and the pivot's window point in a view; under the view
// lock.
Mat4 RequestedView();
Vec3 PivotOn(const Mat4& view);
