/*
 * Checks the message boxes of ReportError and ShowStartupError: text, caption, style and the alarm
 * sounded. The fixture installs the headless host, which records boxes and alarms, and the tests
 * read the records back after a call. That host is shared, so its records are cleared before and
 * after each test.
 */
#include "shell/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"

namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    WinSetHost(&DefaultHeadlessHost());
    DefaultHeadlessHost().clearRecords();
  }
  void TearDown() override { DefaultHeadlessHost().clearRecords(); }
  HeadlessHost& host() { return DefaultHeadlessHost(); }
};

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The letter
// "я" is D1 8F, and 8F & C0 is 80, so its two bytes count once.
size_t Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

TEST_F(Messages, ReportErrorShowsTheCodeTextAndTheExtraTextWithTheAlarmRules) {
  // A code of 0 or below adds no text of its own, and a negative one sounds no alarm. A non-empty
  // extra text is joined with a space; "Error #7 " already ends in one, so two stand before the
  // "x".
  struct Case {
    int32_t code;
    const char* extra;
    const char* text;
    bool alarm;
  } cases[] = {
      {-1, "disk full", " disk full", false},
      {-5, nullptr, "", false},
      {0, "disk full", " disk full", true},
      {0, nullptr, "", true},
      {7, nullptr, "Error #7 ", true},
      {7, "", "Error #7 ", true},
      {7, "x", "Error #7  x", true},
      {1, "QUORB.CFG", "Нет файла QUORB.CFG", true},
      {2, nullptr, "Ошибка чтения", true},
      {3, nullptr, "Ошибка записи", true},
      {40, nullptr, "Не могу выделить память", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Without this the boxes of earlier cases would add up and the count of 1 below would fail.
    host().clearRecords();
    // The second argument comes back unchanged, whatever the code.
    EXPECT_EQ(ReportError(c.code, 1234, c.extra), 1234);
    const auto boxes = host().messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Quorb");
    EXPECT_EQ(boxes[0].id, 256u);
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
    EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
    EXPECT_EQ(host().alarms(), c.alarm ? std::vector<ULONG>{WA_ERROR} : std::vector<ULONG>{});
  }
}

TEST_F(Messages, ReportErrorCutsTheExtraTextToTheCharactersLeftOfTheLimit) {
  ReportError(7, 0, std::string(200, 'a').c_str());
  const std::string latin = host().messageBoxes().back().text;
  // "Error #7 " has 9 characters and the joining space makes 10, which leaves 127 - 10 = 117 for
  // the extra text.
  EXPECT_EQ(latin, "Error #7  " + std::string(117, 'a'));
  EXPECT_EQ(Characters(latin), 127u);

  // Cyrillic letters take two bytes each; the cut counts characters and never splits one.
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += "я";
  ReportError(1, 0, letters.c_str());
  const std::string cyrillic = host().messageBoxes().back().text;
  EXPECT_EQ(Characters(cyrillic), 127u);
  EXPECT_EQ(cyrillic.substr(0, std::string("Нет файла я").size()), "Нет файла я");
  // A cut inside a letter would leave only its first byte at the end.
  EXPECT_EQ(cyrillic.substr(cyrillic.size() - 2), "я");
}

TEST_F(Messages, StartupErrorSoundsTheNoteAndShowsAnInformationBox) {
  // Sets the answer the host gives, which ShowStartupError has to pass on.
  host().answerMessageBox(MBID_OK);
  EXPECT_EQ(ShowStartupError("Window class could not be registered."), MBID_OK);
  const auto boxes = host().messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Window class could not be registered.");
  EXPECT_EQ(boxes[0].caption, "Quorb");
  EXPECT_EQ(boxes[0].id, 256u);
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONASTERISK | MB_SYSTEMMODAL);
  EXPECT_EQ(host().alarms(), std::vector<ULONG>{WA_NOTE});
}

}  // namespace
