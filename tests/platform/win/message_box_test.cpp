/*
 * Checks the answers of WinMessageBox and the success of WinAlarm against what the headless host
 * recorded. An answer can be scripted before the call; without one the box returns its default
 * button at once. Calls refused for bad arguments must leave no trace in the host's records.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "tests/platform/win/win_fixture.h"

namespace {

using MessageBoxes = WinTest;

TEST_F(MessageBoxes, ScriptedAnswersComeBackAndEveryBoxIsRecorded) {
  const struct {
    ULONG style;
    ULONG scripted;  // 0: nobody answers, the default button counts
    ULONG answer;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, MBID_NO, MBID_NO},
      {MB_YESNO | MB_ICONQUESTION, MBID_YES, MBID_YES},
      {MB_YESNO | MB_ICONQUESTION, 0, MBID_YES},
      {MB_OK | MB_ICONHAND | MB_SYSTEMMODAL, 0, MBID_OK},
      {MB_OKCANCEL, MBID_CANCEL, MBID_CANCEL},
  };
  for (const auto& c : cases) {
    // The script has to be in place before the call, because WinMessageBox does not return without
    // an answer. With 0 nothing is scripted: MB_YESNO then gives MBID_YES and MB_OK gives MBID_OK.
    if (c.scripted) host().answerMessageBox(c.scripted);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure you want to quit?", "Quorb",
                            0, c.style),
              c.answer);
  }
  const auto boxes = host().messageBoxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text, "Are you sure you want to quit?");
    EXPECT_EQ(boxes[i].caption, "Quorb");
    EXPECT_EQ(boxes[i].style, cases[i].style);
  }
  EXPECT_EQ(boxes[0].buttons.size(), 2u);
}

TEST_F(MessageBoxes, BadArgumentsShowNoBox) {
  HWND gone = makeWindow(0, 0, 1, 1);
  WinDestroyWindow(gone);
  EXPECT_EQ(WinMessageBox(gone, HWND_DESKTOP, "x", "y", 0, MB_OK), MBID_ERROR);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "x", "y", 0, 0x000E), MBID_ERROR);
  // Null strings are accepted and shown as empty text, so this is the one call of the three that
  // the host records.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, nullptr, 0, MB_OK), MBID_OK);
  ASSERT_EQ(host().messageBoxes().size(), 1u);
  EXPECT_EQ(host().messageBoxes()[0].text, "");
}

TEST_F(MessageBoxes, AlarmsReachTheHostAndUnknownKindsFail) {
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE));
  EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
  EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 77));
  // The refused kind 77 must be missing here, and the other two stay in call order.
  EXPECT_EQ(host().alarms(), (std::vector<ULONG>{WA_NOTE, WA_ERROR}));
}

}  // namespace
