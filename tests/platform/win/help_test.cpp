/*
 * Checks how help libraries, plain text files of panels, are found, read and shown. Each
 * HelpLibrary test works in a temporary directory made the current one, writes its library there
 * and passes the name in a HELPINIT. WinCreateHelpInstance reports through the handle and
 * returnCode, and help messages sent to the instance then lead to panels that the host records.
 * The last test feeds text straight to the parser and needs neither files nor windows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include "platform/win/help_library.h"
#include "tests/platform/files/named_pipe.h"
#include "tests/platform/win/win_fixture.h"

namespace {

class HelpLibrary : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // These tables refer to each other by pointer, and registration is handed only an address.
    // Being static, they stay valid after SetUp returns.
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
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; afterwards
    // pattern holds the real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // The current directory belongs to the whole process, so the old one is kept for TearDown.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    // Leave the directory before deleting it, or the process would be left with a current
    // directory that no longer exists.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
    WinTest::TearDown();
  }
  // Builds a new structure for each call, because creation writes returnCode into it. The
  // structure keeps only the pointer to the name, so the string must outlive its use.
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
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // library is opened.
  std::ofstream("MARLOX.HLP") << ".panel 10321 Index\ntext\n";
  HELPINIT noTable = init("MARLOX.HLP");
  // The library exists now, so only the table can be at fault, and the error code has to say so.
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
  // A result of 0 means the panel was shown. The associated frame's window id 60 selects the table
  // entry, which names 10322 for extended help and 10324 for keys.
  EXPECT_EQ(WinSendMsg(help, HM_EXT_HELP, 0, 0), 0);
  EXPECT_EQ(WinSendMsg(help, HM_KEYS_HELP, 0, 0), 0);
  EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, 0, 0), 0);
  EXPECT_EQ(WinSendMsg(help, HM_HELP_INDEX, 0, 0), 0);
  // An unknown panel is refused with a nonzero result and must not reach the host, which is why
  // four panels are expected from five messages.
  EXPECT_NE(WinSendMsg(help, HM_DISPLAY_HELP, 4242, 0), 0);
  const auto panels = host().helpPanels();
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(panels[0].panelId, 10322u);
  EXPECT_EQ(panels[0].text, "More\nlines\n");
  EXPECT_EQ(panels[0].windowTitle, "Marlox Help File");
  EXPECT_EQ(panels[1].title, "Keys");
  EXPECT_EQ(panels[2].panelId, 10321u);
  // The index is a panel made up from the library, one line of id and title for each panel in file
  // order.
  EXPECT_EQ(panels[3].text, "10321 Help index\n10322 Extended\n10324 Keys\n");
  ASSERT_TRUE(WinAssociateHelpInstance(nullptr, frame));
  // Without an associated window no table entry can be found, so the message that worked before
  // now fails.
  EXPECT_NE(WinSendMsg(help, HM_EXT_HELP, 0, 0), 0);
  EXPECT_TRUE(WinDestroyHelpInstance(help));
  EXPECT_FALSE(WinDestroyHelpInstance(help));
}

// Neither a directory nor a named pipe in the library's place is a library, and a pipe
// does not hold the start-up: both are "not found".
TEST_F(HelpLibrary, ADirectoryOrANamedPipeIsNoLibrary) {
  struct Case {
    const char* name;
    int (*make)(const char*);
  };
  const Case cases[] = {{"a directory", [](const char* path) { return mkdir(path, 0700); }},
                        {"a named pipe", [](const char* path) { return mkfifo(path, 0600); }}};
  for (const Case& c : cases) {
    ASSERT_EQ(c.make("MARLOX.HLP"), 0) << c.name;
    const std::string path = (directory_ / "MARLOX.HLP").string();
    // The local variable hides the method of the same name, hence this->.
    HELPINIT init = this->init("MARLOX.HLP");
    HWND help = nullptr;
    // Opening a pipe for reading normally blocks until someone opens it for writing. The helper
    // makes the call and tells whether it came back by itself.
    ASSERT_TRUE(ReturnsWithoutWaiting(path, [&] { return WinCreateHelpInstance(hab_, &init); }, &help)) << c.name;
    EXPECT_EQ(help, nullptr) << c.name;
    EXPECT_EQ(init.returnCode, HMERR_LIBRARY_NOT_FOUND) << c.name;
    // Removes the empty directory or the pipe, so the next case can use the name again.
    std::filesystem::remove("MARLOX.HLP");
  }
}

TEST_F(HelpLibrary, TheNameIsAlsoTriedInLowerCase) {
  std::ofstream("marlox.hlp") << ".panel 10321 Index\ntext\n";
  HELPINIT lower = init("MARLOX.HLP");
  HWND help = WinCreateHelpInstance(hab_, &lower);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(lower.returnCode, HMERR_NONE);
  EXPECT_TRUE(WinDestroyHelpInstance(help));
}

// An installed copy's library is named by its full path, and that path may hold blanks; a
// list of names is still split at blanks.
TEST_F(HelpLibrary, AFullPathWithBlanksIsOneName) {
  const std::filesystem::path folder = directory_ / "My Programs" / "share quorb";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "MARLOX.HLP") << ".panel 10321 Index\ntext\n";
  // Both spellings lie in this folder with different panels. Finding 10321 shows that the name as
  // given is tried before the lower-case one.
  std::ofstream(folder / "marlox.hlp") << ".panel 10322 Lower\ntext\n";
  std::filesystem::create_directories(directory_ / "Other Folder");
  std::ofstream(directory_ / "Other Folder" / "marlox.hlp") << ".panel 10323 Other\ntext\n";
  std::ofstream("FIRST.HLP") << ".panel 10324 First\ntext\n";
  std::ofstream("SECOND.HLP") << ".panel 10325 Second\ntext\n";
  const struct {
    std::string names;
    ULONG panel;  // one the instance must show
  } cases[] = {
      {(folder / "MARLOX.HLP").string(), 10321},
      // Only the file's own name is tried in lower case, never the folders'.
      {(directory_ / "Other Folder" / "MARLOX.HLP").string(), 10323},
      {"FIRST.HLP SECOND.HLP", 10325},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    HELPINIT init = this->init(c.names.c_str());
    HWND help = WinCreateHelpInstance(hab_, &init);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(init.returnCode, HMERR_NONE);
    // For the list, the panel asked for is in the second file, so stopping after the first name
    // would fail here.
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, c.panel, 0), 0) << "panel " << c.panel;
    EXPECT_TRUE(WinDestroyHelpInstance(help));
  }
}

// A huge library is read up to the limit, and the panels found there are kept.
TEST_F(HelpLibrary, AHugeLibraryGivesThePanelsOfItsBeginning) {
  {
    // Binary mode keeps each newline one byte, which the size computed below relies on.
    std::ofstream out("MARLOX.HLP", std::ios::binary);
    out << ".panel 10321 First\n";
    const std::string line(1023, 'x');
    // Each round adds 1024 bytes, 1023 of text and a newline, and the loop ends only past the
    // limit. The second panel therefore starts beyond what is read.
    for (int64_t written = 0; written <= HelpLibraryMaxBytes; written += 1024) out << line << "\n";
    out << ".panel 10322 Beyond the limit\n";
  }
  std::vector<HostHelpPanel> panels;
  ASSERT_TRUE(ReadHelpLibrary("MARLOX.HLP", &panels));
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].panelId, 10321u);
  // The first header takes 19 bytes with its newline. The limit falls inside a line of x's, and
  // that cut line is given a newline of its own, hence the 1 added.
  EXPECT_EQ(panels[0].text.size(), static_cast<size_t>(HelpLibraryMaxBytes) - 19 + 1)
      << "the cut line counts as a line";
}

// Pins the parser's edge cases: text before the first panel is dropped, a last line without a
// newline gains one, and blank lines are kept. An id that is no number becomes 0, while a bare
// ".panel" starts nothing.
TEST(HelpLibraryText, LinesBecomePanels) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<ULONG, std::string>> idsAndTitles;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"empty", "", {}, {}},
      {"text before the first panel", "loose\n.panel 7 Seven\nbody", {{7, "Seven"}}, {"body\n"}},
      {"carriage returns and comments", ".panel 1 One\r\n# not shown\r\nline\r\n\r\n", {{1, "One"}}, {"line\n\n"}},
      {"no title", ".panel 2\n.panel 3   spaced title\n", {{2, ""}, {3, "spaced title"}}, {"", ""}},
      {"no id", ".panel x\n", {{0, ""}}, {""}},
      {"not a panel line", ".panelx 4\n.panel\n", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<HostHelpPanel> panels;
    ParseHelpLibrary(c.text, &panels);
    // Must stop the test on a mismatch, since the loop below uses the same index for the expected
    // lists.
    ASSERT_EQ(panels.size(), c.idsAndTitles.size()) << c.name;
    for (size_t i = 0; i < panels.size(); ++i) {
      EXPECT_EQ(panels[i].panelId, c.idsAndTitles[i].first) << c.name;
      EXPECT_EQ(panels[i].title, c.idsAndTitles[i].second) << c.name;
      EXPECT_EQ(panels[i].text, c.texts[i]) << c.name;
    }
  }
}

}  // namespace
