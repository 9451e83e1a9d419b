// Message boxes, dialogs and the host thread's waits on the Qt host: boxes and dialogs look
// as their styles and templates say and are answered by clicking them while other threads go
// on sending to the window thread.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr ULONG WM_ASK = WM_USER + 1;

MRESULT AnswerProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_ASK) return param1 + 1;
  return WinDefWindowProc(window, message, param1, param2);
}

class QtModal : public QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab_, "Answer", AnswerProc, 0, 0));
    answering_ = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                 nullptr, nullptr);
    made_.push_back(answering_);
  }
  void TearDown() override {
    if (sender_.joinable()) sender_.join();
    QtHostTest::TearDown();
  }
  // Another thread sends to the window thread while it sits in a modal wait.
  void sendFromAnotherThread() {
    sender_ = std::thread([this] { answer_ = WinSendMsg(answering_, WM_ASK, 41, 0); });
  }
  // Runs action on the GUI thread once the other thread's send was answered.
  void whenAnswered(std::function<void()> action) {
    QtLater(host(), 5, [this, action] {
      if (answer_ == 42) {
        action();
      } else {
        whenAnswered(action);
      }
    });
  }

  HWND answering_ = nullptr;
  std::thread sender_;
  std::atomic<MRESULT> answer_{0};
};

TEST_F(QtModal, AQuestionBoxIsAnsweredByItsButtonWhileAnotherThreadSendsToTheWindowThread) {
  std::vector<QtShownBox> seen;
  QtLater(host(), 10, [&] {
    seen = QtMessageBoxes(host());
    sendFromAnotherThread();
    whenAnswered([&] { QtPressBoxButton(host(), 0, "&No"); });
  });
  const ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure you want to quit?",
                                     "Quorb", 0, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(answer, MBID_NO);
  EXPECT_EQ(answer_, 42);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Quorb");
  EXPECT_EQ(seen[0].text, "Are you sure you want to quit?");
  EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(seen[0].defaultButton, "&Yes");
  EXPECT_EQ(seen[0].icon, "question");
  EXPECT_FALSE(seen[0].applicationModal);
  pump();
  EXPECT_TRUE(QtMessageBoxes(host()).empty());
}

TEST_F(QtModal, ABoxOfTheDrawingThreadIsShownByTheWindowThreadSystemModalAndErrorIconed) {
  std::atomic<ULONG> answer{0};
  std::thread drawing = AskForTheMemoryErrorBox(&answer);
  ASSERT_TRUE(pumpUntil([&] { return QtMessageBoxes(host()).size() == 1; }));
  const QtShownBox box = QtMessageBoxes(host())[0];
  EXPECT_EQ(box.text, "Не могу выделить память");
  EXPECT_EQ(box.icon, "critical");
  EXPECT_TRUE(box.applicationModal);
  EXPECT_TRUE(QtPressBoxButton(host(), 0, "OK"));
  ASSERT_TRUE(pumpUntil([&] { return answer != 0; }));
  drawing.join();
  EXPECT_EQ(answer, MBID_OK);
}

TEST_F(QtModal, TheLightingDialogIsLaidOutInTheFontsUnitsTypedIntoAndEndedByItsButton) {
  HWND client = nullptr;
  makeFrame(&client);
  pump();
  std::optional<QtShownWindow> dialog, field, label;
  QtLater(host(), 10, [&] {
    HWND shown = WinWindowFromID(HWND_DESKTOP, 201);
    if (!shown) return;
    dialog = QtShown(host(), shown);
    field = QtShown(host(), WinWindowFromID(shown, 100));
    label = QtShown(host(), WinWindowFromID(shown, DID_STATIC));
    QtTypeText(host(), WinWindowFromID(shown, 100), "2.5");
    sendFromAnotherThread();
    whenAnswered([&host = host(), shown] { QtClickButton(host, WinWindowFromID(shown, 1)); });
  });
  LightingFirstText.clear();
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, LightingStandInProc, 0, 201, nullptr), 77u);
  EXPECT_EQ(LightingTyped, "2.5");
  EXPECT_EQ(answer_, 42);
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->title, "Освещение");
  EXPECT_TRUE(dialog->topLevel);
  EXPECT_TRUE(dialog->modal);
  // 130 x 54 dialog units: a quarter of the average character width across, an eighth of
  // the height up.
  const HostFontMetrics font = host().fontMetrics("");
  EXPECT_EQ(dialog->width, (130 * font.averageCharWidth * 4 + 8) / 16);
  EXPECT_EQ(dialog->height, (54 * font.height * 2 + 8) / 16);
  ASSERT_TRUE(field.has_value());
  // The entry field's margin lies around its place; a line of text fits in it.
  EXPECT_EQ(field->x, (82 * font.averageCharWidth * 4 + 8) / 16 - 3);
  EXPECT_GE(field->height, font.height);
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(label->text, "Яpкость лампы");
}

TEST_F(QtModal, EnterPressesTheDefaultButtonAndEscCancels) {
  const struct {
    const char* key;
    ULONG result;
  } cases[] = {{"Return", 1}, {"Esc", DID_CANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    QtLater(host(), 10, [&] {
      HWND shown = WinWindowFromID(HWND_DESKTOP, 260);
      QtSendKey(host(), shown, c.key);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, 0, 260, nullptr), c.result);
  }
}

TEST_F(QtModal, TheHostThreadsWaitEndsAtItsDeadlineOrWhenAnotherThreadWakesItWithoutSpinning) {
  pump();
  host().wake();
  host().waitForInput(-1);  // takes a wake that came before
  // A wait may end early when Qt had something to do; it never turns into a spin.
  const int64_t start = host().currentTime();
  int waits = 0;
  while (host().currentTime() < start + 40) {
    host().waitForInput(start + 40);
    ++waits;
  }
  EXPECT_LE(waits, 5);
  std::atomic<bool> woken{false};
  std::thread waker([&] {
    std::this_thread::sleep_for(30ms);
    woken = true;
    host().wake();
  });
  waits = 0;
  const int64_t before = host().currentTime();
  while (!woken) {
    host().waitForInput(-1);
    ++waits;
  }
  EXPECT_LE(waits, 5);
  EXPECT_LT(host().currentTime() - before, 30000);  // a wait without a wake would never end
  waker.join();
}

TEST_F(QtModal, HelpPanelsShowInTheHelpWindow) {
  const std::string library =
      (std::filesystem::path(__FILE__).parent_path() / "../../../../resources/MARLOX.HLP").string();
  HELPINIT init{44,
                0,
                nullptr,
                HelpTableResource(10257),
                0,
                0,
                0,
                0,
                "Marlox Help File",
                CMIC_SHOW_PANEL_ID,
                library.c_str()};
  HWND help = WinCreateHelpInstance(hab_, &init);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 0, 0), 0);
  pump();
  const auto shown = QtHelpWindow(host());
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->first, "Marlox Help File");
  EXPECT_FALSE(shown->second.empty());
  WinDestroyHelpInstance(help);
}

}  // namespace
