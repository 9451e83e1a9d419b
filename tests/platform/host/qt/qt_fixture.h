// The Qt host on Qt's offscreen platform, installed on the test's thread (which becomes Qt's
// GUI thread and the window thread), with the program's resources and a window class that
// records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/win/win.h"

struct Received {
  HWND window;
  ULONG message;
  MPARAM param1;
  MPARAM param2;
};

// Every message the "Recorded" class received.
std::vector<Received> ReceivedMessages();
void ClearReceived();
MRESULT RecordedProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);

// Dialog 201's procedure in short: it fills the brightness field with LightingFirstText as the
// dialog opens, and OK keeps the field's text in LightingTyped and ends the dialog with 77.
extern std::string LightingFirstText;
extern std::string LightingTyped;
MRESULT LightingStandInProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2);

// Opens a Qt host on Qt's offscreen platform for this thread; null (with a failure added) if
// it cannot open. The test programs that need a host of their own call it once.
std::unique_ptr<Host> OpenOffscreenHost();

// The drawing thread's memory error: a system-modal box asked for by a thread with a queue of
// its own; its answer lands in *answer.
std::thread AskForTheMemoryErrorBox(std::atomic<ULONG>* answer);

class QtHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The one Qt host of the test process.
  static Host& host();
  // Dispatches what waits for this thread and runs Qt's events, a few rounds.
  void pump();
  // Runs the host thread's waits until ready() or a few seconds have passed.
  bool pumpUntil(const std::function<bool()>& ready);
  // The program's frame window (0xC43F, resources 256) with a "Recorded" client.
  HWND makeFrame(HWND* client);
  HWND makeWindow(HWND parent, LONG x, LONG y, LONG cx, LONG cy);
  // Messages of one kind that the window received.
  std::vector<Received> received(HWND window, ULONG message);
  int screenHeight();

  HAB hab_ = nullptr;
  HMQ hmq_ = nullptr;
  std::vector<HWND> made_;
};
