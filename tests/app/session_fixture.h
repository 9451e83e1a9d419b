// Whole sessions of the program on the headless host, for tests that play the user. The
// program's state lives for the process (its drawing thread is never joined), so every
// session runs in a child process of its own, in a fresh directory of its own.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/startup.h"
#include "platform/host/headless/headless_host.h"
#include "platform/types.h"

// Runs body in a forked child process whose current directory is dir (made when missing),
// and fails the calling test when the child fails, crashes or takes longer than two minutes.
// Call it only while the test process runs no other thread.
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
  // configuration file ("quorb" gives "quorb.CFG").
  explicit Session(SessionOptions options = {}, std::string programPath = "quorb");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  HeadlessHost& host() { return host_; }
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
  HeadlessHost& host_;
  std::mutex timeLock_;
  std::tm time_{};
  std::thread windowThread_;
  int exitCode_ = -1;
  bool ended_ = false;
};
