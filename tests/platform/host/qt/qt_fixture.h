// The Qt host on Qt's offscreen platform, installed on the test's thread (which becomes Qt's
// GUI thread and the window thread), with the program's resources and a window class that
// records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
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
