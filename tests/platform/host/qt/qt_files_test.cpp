// Files reaching the program through Qt: the file dialog of WinFileDlg, a file dropped on a
// frame, and Ctrl+O as an accelerator key.
#include <fstream>
#include <functional>
#include <string>

#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

using QtFiles = QtHostTest;

TEST_F(QtFiles, TheFileDialogShowsWithItsTitleAndGivesTheChosenFileOrACancel) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  pump();
  // The dialog takes only a file that exists.
  const std::string chosen = testing::TempDir() + "quorb-dialog-test.vox";
  std::ofstream(chosen) << "VOX ";
  const struct {
    std::optional<std::string> answer;
    ULONG result;
  } cases[] = {{chosen, DID_OK}, {std::nullopt, DID_CANCEL}};
  for (const auto& c : cases) {
    std::optional<std::string> title;
    // The dialog is answered from inside WinFileDlg's modal loop, once it shows.
    int looks = 0;
    std::function<void()> answer = [&] {
      title = QtFileDialogTitle(host());
      if (!title && ++looks < 200) {
        QtLater(host(), 20, answer);
        return;
      }
      QtAnswerFileDialog(host(), c.answer);
    };
    QtLater(host(), 20, answer);
    FILEDLG dialog;
    dialog.title = "Open a voxel model";
    dialog.filter = "*.vox *.img";
    ASSERT_TRUE(WinFileDlg(frame, &dialog));
    EXPECT_EQ(title, std::optional<std::string>("Open a voxel model"));
    EXPECT_EQ(dialog.result, c.result);
    if (c.answer) {
      EXPECT_EQ(std::string(dialog.fullFile), *c.answer);
    }
  }
}

TEST_F(QtFiles, AFileDroppedOnTheFrameReachesItsClientWithItsPath) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  HWND inside = makeWindow(client, 0, 0, 100, 80);
  pump();
  ClearReceived();
  // Dropped on a child, it comes up to the frame, whose client gets it.
  ASSERT_TRUE(QtDropFile(host(), inside, "/tmp/a model.vox"));
  pump();
  const auto drops = received(client, WM_DROPFILE);
  ASSERT_EQ(drops.size(), 1u);
  char path[256];
  EXPECT_EQ(WinQueryDroppedFile(drops[0].param1, sizeof path, path), 16);
  EXPECT_EQ(std::string(path), "/tmp/a model.vox");
  // A drop is read once.
  EXPECT_EQ(WinQueryDroppedFile(drops[0].param1, sizeof path, path), 0);
  (void)frame;
}

TEST_F(QtFiles, ControlOIsTheOpenAcceleratorAndShowsBesideItsItem) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  pump();
  bool shown = false;
  for (const QtMenuEntry& entry : QtMenuBarEntries(host(), frame)) {
    if (entry.id == 401) {
      EXPECT_EQ(entry.text, "&Open...");
      EXPECT_EQ(entry.key, "Ctrl+O");
      shown = true;
    }
  }
  EXPECT_TRUE(shown);
  ClearReceived();
  EXPECT_TRUE(QtSendKey(host(), frame, "Ctrl+O"));
  pump();
  const auto commands = received(client, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].param1, 401);
}

}  // namespace
