#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "tests/platform/win/win_fixture.h"

namespace {

class HelpLibrary : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    static const ULONG ids[] = {10321, 10322};
    static const HelpSubtableTemplate subtables[] = {{.id = 10300, .helpIds = ids, .count = 2}};
    static const HelpTableEntry entries[] = {
        {.windowId = 60, .subtableId = 10300, .extendedHelpPanel = 10322, .keysHelpPanel = 10324}};
    static const HelpTableTemplate tables[] = {{.id = 10257, .entries = entries, .count = 1}};
    static const ResourceTable helpResources{.helpTables = tables,
                                             .helpTableCount = 1,
                                             .helpSubtables = subtables,
                                             .helpSubtableCount = 1};
    ASSERT_TRUE(WinRegisterResources(HelpModule, &helpResources));
    // A folder of this process's own: CTest runs the tests of this file in parallel.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorb_help_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
    WinTest::TearDown();
  }
  HELPINIT init(const char* library) {
    return HELPINIT{44,     0, nullptr, HelpTableResource(10257), HelpModule,
                    0,      0, 0,       "Marlox Help File",       CMIC_SHOW_PANEL_ID,
                    library};
  }
  static constexpr HMODULE HelpModule = 8;
  std::filesystem::path directory_, previous_;
};

TEST_F(HelpLibrary, AMissingLibraryGivesNoInstance) {
  HELPINIT missing = init("MARLOX.HLP");
  EXPECT_EQ(WinCreateHelpInstance(hab_, &missing), nullptr);
  EXPECT_EQ(missing.returnCode, HMERR_LIBRARY_NOT_FOUND);
  std::ofstream("MARLOX.HLP") << ".panel 10321 Index\ntext\n";
  HELPINIT noTable = init("MARLOX.HLP");
  noTable.helpTable = HelpTableResource(4242);
  EXPECT_EQ(WinCreateHelpInstance(hab_, &noTable), nullptr);
  EXPECT_EQ(noTable.returnCode, HMERR_HELP_TABLE_NOT_FOUND);
}

TEST_F(HelpLibrary, HelpMessagesShowThePanelsOfTheAssociatedWindow) {
  std::ofstream("MARLOX.HLP") << "# comment\n.panel 10321 Help index\nFirst text\n"
                              << ".panel 10322 Extended\nMore\nlines\n.panel 10324 Keys\nF1 F3\n";
  HELPINIT ready = init("MARLOX.HLP");
  HWND help = WinCreateHelpInstance(hab_, &ready);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(ready.returnCode, HMERR_NONE);
  const ULONG flags = FCF_TITLEBAR;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "", 0, TestModule, 60, nullptr);
  made_.push_back(frame);
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  EXPECT_EQ(WinSendMsg(help, HM_EXT_HELP, 0, 0), 0);
  EXPECT_EQ(WinSendMsg(help, HM_KEYS_HELP, 0, 0), 0);
  EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 0, 0), 0);
  EXPECT_EQ(WinSendMsg(help, HM_HELP_INDEX, 0, 0), 0);
  EXPECT_NE(WinSendMsg(help, HM_DISPLAY_HELP, 4242, 0), 0);
  const auto panels = host().helpPanels();
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(panels[0].panelId, 10322u);
  EXPECT_EQ(panels[0].text, "More\nlines\n");
  EXPECT_EQ(panels[0].windowTitle, "Marlox Help File");
  EXPECT_EQ(panels[1].title, "Keys");
  EXPECT_EQ(panels[2].panelId, 10321u);
  EXPECT_EQ(panels[3].text, "10321 Help index\n10322 Extended\n10324 Keys\n");
  ASSERT_TRUE(WinAssociateHelpInstance(nullptr, frame));
  EXPECT_NE(WinSendMsg(help, HM_EXT_HELP, 0, 0), 0);
  EXPECT_TRUE(WinDestroyHelpInstance(help));
  EXPECT_FALSE(WinDestroyHelpInstance(help));
}

}  // namespace
