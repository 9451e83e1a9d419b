// The desktop session's save and end reach the program through the Qt host's endings, and
// the end asks no window to close (the frame's close would ask the person first).
#include <gtest/gtest.h>

#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/test_support/session_playback.h"
#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

int Saves = 0;
int Quits = 0;

class QtEndings : public QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    Saves = 0;
    Quits = 0;
    SetQtHostEndings(host(), QtHostEndings{[] { ++Saves; }, [] { ++Quits; }, nullptr});
  }
};

TEST_F(QtEndings, TheSessionManagersSaveCallsTheSaveAndTheProgramRunsOn) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  ASSERT_TRUE(QtRequestSessionSave(host()));
  pump();
  EXPECT_EQ(Saves, 2) << "commit data and save state each save";
  EXPECT_EQ(Quits, 0);
  const std::optional<QtShownWindow> shown = QtShown(host(), frame);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->visible);
}

TEST_F(QtEndings, TheSessionsEndCallsTheQuitAndAsksNoWindowToClose) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  ClearReceived();
  QtEndSession(host());
  ASSERT_TRUE(pumpUntil([] { return Quits > 0; }));
  pump();
  EXPECT_EQ(Quits, 1);
  EXPECT_EQ(Saves, 0);
  EXPECT_TRUE(received(client, WM_CLOSE).empty());
  EXPECT_TRUE(QtShown(host(), frame)->visible);
}

}  // namespace
