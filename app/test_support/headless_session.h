// The whole program on the headless host, run on a window thread of its own and played from
// the calling thread: what the session tests and quorb-storm share. The host's clock is held,
// so the clock's timer fires only when the player advances it.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "app/startup.h"
#include "platform/host/headless/headless_host.h"

class HeadlessSession {
 public:
  // Starts QuorbMain with the program path (which names the configuration file: "quorb"
  // gives "quorb.CFG") on a new thread, which installs host and becomes the window thread.
  // The clock reads start and then what setTime gives, unless options name a time source.
  // host must live as long as the process.
  HeadlessSession(HeadlessHost& host, SessionOptions options, std::string programPath,
                  const std::tm& start);
  // A session that has not ended is told to quit, without a question, and waited for.
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  HeadlessHost& host() const { return host_; }
  void setTime(const std::tm& time);
  std::tm time() const;

  // Waits until the window thread has handled everything that was pending for it, in a
  // modal loop as well as in its message loop. False when it did not come back to a wait for
  // input within the limit.
  bool syncWindowThread(std::chrono::milliseconds limit);
  // Waits for QuorbMain to return and gives its exit code; false when it did not within the
  // limit (the window thread then still runs, and the process must end without waiting).
  bool waitForExit(std::chrono::milliseconds limit, int* exitCode);

 private:
  HeadlessHost& host_;
  mutable std::mutex timeLock_;
  std::tm time_{};
  std::promise<int> exit_;
  std::future<int> exitCode_;
  std::thread windowThread_;
  bool ended_ = false;
  int code_ = -1;
};
