// Shared support of the window-service tests: a thread with anchor block and queue, a window
// class that records every message it receives, and a small resource module of test
// templates.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"

struct RecordedMessage {
  HWND window;
  ULONG message;
  MPARAM param1;
  MPARAM param2;
  std::thread::id thread;
};

// Every message the "Recorder" class received, in order.
class MessageLog {
 public:
  void add(const RecordedMessage& message);
  std::vector<RecordedMessage> all() const;
  // The ids of the messages that window received, leaving out the paint messages.
  std::vector<ULONG> idsFor(HWND window) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedMessage> messages_;
};

MessageLog& Log();

// The recorder's procedure: logs, then WinDefWindowProc.
MRESULT RecorderProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);

// The module of the test templates: dialog 50 (entry field 51, push buttons 1 and 2, a static
// text 52), menu 60 (items 61 and 62, submenu 63 with item 64), accelerator table 60
// (F3 -> 258, F1 -> 262) and icon 60.
constexpr HMODULE TestModule = 7;

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Dispatches every message waiting for this thread, without waiting.
  void pump();
  // A visible top-level window of the recorder class, destroyed after the test.
  HWND makeWindow(LONG x, LONG y, LONG cx, LONG cy);
  HWND makeChild(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id);

  HeadlessHost& host() { return DefaultHeadlessHost(); }

  HAB hab_ = nullptr;
  HMQ hmq_ = nullptr;
  std::vector<HWND> made_;
};
