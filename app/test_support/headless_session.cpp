#include "app/test_support/headless_session.h"

#include <memory>

#include "app/program_windows.h"
#include "platform/win/win.h"

HeadlessSession::HeadlessSession(HeadlessHost& host, SessionOptions options,
                                 std::string programPath, const std::tm& start)
    : host_(host), time_(start), exitCode_(exit_.get_future()) {
  host_.holdClock(true);
  if (!options.localTime) options.localTime = [this] { return time(); };
  windowThread_ = std::thread([this, options, programPath] {
    WinSetHost(&host_);
    std::string path = programPath;
    char* argv[] = {path.data(), nullptr};
    exit_.set_value(QuorbMain(1, argv, options));
  });
}

HeadlessSession::~HeadlessSession() {
  if (!windowThread_.joinable()) return;
  if (!ended_ && TheProgram.mainClient) WinPostMsg(TheProgram.mainClient, WM_QUIT, 0, 0);
  windowThread_.join();
}

void HeadlessSession::setTime(const std::tm& time) {
  std::lock_guard<std::mutex> guard(timeLock_);
  time_ = time;
}

std::tm HeadlessSession::time() const {
  std::lock_guard<std::mutex> guard(timeLock_);
  return time_;
}

bool HeadlessSession::syncWindowThread(std::chrono::milliseconds limit) {
  // An action runs when the window thread finds nothing left to do; the second one runs
  // only after the thread has looked again, so anything pending before the first is done.
  for (int round = 0; round < 2; ++round) {
    // Shared: an action that runs after a failed wait must still find its promise.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    host_.whenWaiting([reached] { reached->set_value(); });
    if (done.wait_for(limit) != std::future_status::ready) return false;
  }
  return true;
}

bool HeadlessSession::waitForExit(std::chrono::milliseconds limit, int* exitCode) {
  if (!ended_) {
    if (exitCode_.wait_for(limit) != std::future_status::ready) return false;
    windowThread_.join();
    code_ = exitCode_.get();
    ended_ = true;
  }
  *exitCode = code_;
  return true;
}
