/*
 * Compares the program's resources with literal tables of what they should hold: menus,
 * accelerators, dialogs, strings, help tables and the icon. Most tests look a template up by its
 * id and check its fields directly. Others go through the Win calls on the headless host, to show
 * that the templates also work once loaded as windows, strings or help panels. The fixture
 * registers the resources and opens a Win session with a message queue before each test. The
 * expected rows follow template order, so moving an entry fails a test just as changing it does.
 */
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"

namespace {

// The host is set before the first Win call, and the teardown undoes the setup in reverse: the
// queue goes before the session it was created in.
class ProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterResources());
    WinSetHost(&DefaultHeadlessHost());
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  HAB hab_ = nullptr;
  HMQ hmq_ = nullptr;
};

// An expected menu entry; the text includes the tilde that marks the mnemonic letter.
struct ItemRow {
  ULONG id;
  const char* text;
};

// Compares a single menu level, in order. Separators are dropped first, so the rows list only
// entries with a command or submenu, and adding a separator fails nothing here.
void ExpectItems(const MenuItemTemplate* items, size_t count, const std::vector<ItemRow>& rows) {
  std::vector<ItemRow> commands;
  for (size_t i = 0; i < count; ++i) {
    if (!(items[i].style & MIS_SEPARATOR)) commands.push_back({items[i].id, items[i].text});
  }
  // Stops this helper before the loop could index past the shorter list; the calling test goes on.
  ASSERT_EQ(commands.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(commands[i].id, rows[i].id);
    EXPECT_STREQ(commands[i].text, rows[i].text);
  }
}

// Searches one level only: from the menu bar it finds 300 but not 310, which lies in a submenu.
// The result points into the template itself.
const MenuItemTemplate* Item(const MenuTemplate& menu, ULONG id) {
  for (size_t i = 0; i < menu.count; ++i) {
    if (menu.items[i].id == id) return &menu.items[i];
  }
  return nullptr;
}

TEST_F(ProgramResourcesTest, TheMenuBarHoldsEveryCommandWithItsText) {
  const MenuTemplate* bar = FindMenuTemplate(0, 256);
  ASSERT_NE(bar, nullptr);
  ExpectItems(bar->items, bar->count,
              {{400, "~File"}, {300, "~View"}, {257, "E~xit"}, {261, "~Help"}});
  const MenuItemTemplate* file = Item(*bar, 400);
  ExpectItems(file->submenu, file->submenuCount,
              {{401, "~Open..."}, {411, "~1"}, {412, "~2"}, {413, "~3"}, {414, "~4"}, {415, "~5"},
               {416, "~6"}, {417, "~7"}, {418, "~8"}, {402, "Back to the ~clock"}});
  const MenuItemTemplate* view = Item(*bar, 300);
  ExpectItems(view->submenu, view->submenuCount,
              {{310, "~Standart"}, {330, "~Light"}, {341, "Zoom&Pan"}, {342, "~Options"}});
  // These indexes count separators, unlike the rows of ExpectItems, so 310 and 330 must be the
  // first two raw entries of the View menu.
  ExpectItems(view->submenu[0].submenu, view->submenu[0].submenuCount,
              {{311, "~Top"},
               {312, "~Bottom"},
               {313, "~Front"},
               {314, "B~ack"},
               {315, "~Left"},
               {316, "~Right"},
               {317, "~Iso"},
               {318, "Iso~1"},
               {319, "Iso~2"},
               {320, "Turn ~over"}});
  ExpectItems(view->submenu[1].submenu, view->submenu[1].submenuCount,
              {{331, "TopRight"},
               {332, "Top"},
               {333, "TopLeft"},
               {334, "Right"},
               {335, "Center"},
               {336, "Left"},
               {337, "BottomRight"},
               {338, "Bottom"},
               {339, "BottomLeft"},
               {340, "~Brightness"}});
  const MenuItemTemplate* help = Item(*bar, 261);
  ExpectItems(help->submenu, help->submenuCount, {{263, "~Product Information"}});
  const MenuTemplate* tools = FindMenuTemplate(0, 3000);
  ASSERT_NE(tools, nullptr);
  ExpectItems(tools->items, tools->count,
              {{3001, "~Rotate"}, {3002, "~Pan"}, {3003, "~Zoom"}, {3004, "~Light"}});
}

TEST_F(ProgramResourcesTest, TheAcceleratorsSendHelpQuitAndOpenCommands) {
  const AcceleratorTableTemplate* table = FindAcceleratorTable(0, 256);
  ASSERT_NE(table, nullptr);
  // The entries are read by index below, so a different count has to end the test here.
  ASSERT_EQ(table->count, 3u);
  EXPECT_EQ(table->entries[0].key, VK_F1);
  EXPECT_EQ(table->entries[0].command, 262u);
  EXPECT_EQ(table->entries[1].key, VK_F3);
  EXPECT_EQ(table->entries[1].command, 258u);
  EXPECT_EQ(table->entries[2].key, VK_CTRL_O);
  // The same command as the menu's "~Open..."; 262 and 258 belong to none of the menu entries
  // checked above.
  EXPECT_EQ(table->entries[2].command, 401u);
}

// An expected dialog control, with its position and size in dialog units.
struct ControlRow {
  ULONG id;
  DialogControl control;
  const char* text;
  LONG x, y, cx, cy;
};

// The placement is no true rectangle: xRight and yTop carry the width and height. {19, 35, 130,
// 54} means a dialog at (19, 35), 130 wide and 54 high. A null font requires the template to name
// none.
void ExpectDialog(ULONG id, const char* title, RECTL placement, const char* font,
                  const std::vector<ControlRow>& rows) {
  SCOPED_TRACE(id);
  const DialogTemplate* dialog = FindDialogTemplate(0, id);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->title, title);
  EXPECT_EQ(dialog->x, placement.xLeft);
  EXPECT_EQ(dialog->y, placement.yBottom);
  EXPECT_EQ(dialog->cx, placement.xRight);
  EXPECT_EQ(dialog->cy, placement.yTop);
  if (font) {
    EXPECT_STREQ(dialog->font, font);
  } else {
    EXPECT_EQ(dialog->font, nullptr);
  }
  ASSERT_EQ(dialog->count, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Controls are matched by position, since several share the id DID_STATIC and can't be told
    // apart by it.
    const DialogItemTemplate& item = dialog->items[i];
    EXPECT_EQ(item.id, rows[i].id);
    EXPECT_EQ(item.control, rows[i].control);
    EXPECT_STREQ(item.text, rows[i].text);
    EXPECT_EQ(item.x, rows[i].x);
    EXPECT_EQ(item.y, rows[i].y);
    EXPECT_EQ(item.cx, rows[i].cx);
    EXPECT_EQ(item.cy, rows[i].cy);
  }
}

TEST_F(ProgramResourcesTest, TheDialogTemplatesHoldEveryControlInPlace) {
  using C = DialogControl;
  // \x70 is the Latin letter p. The escape ends there because the Cyrillic letter after it is no
  // hex digit.
  ExpectDialog(201, "Освещение", {19, 35, 130, 54}, nullptr,
               {{100, C::entryField, "", 82, 41, 36, 8},
                {101, C::entryField, "", 82, 27, 36, 8},
                {DID_STATIC, C::staticText, "Я\x70кость лампы", 9, 41, 68, 8},
                {DID_STATIC, C::staticText, "Я\x70кость фона", 8, 27, 62, 8},
                {1, C::pushButton, "OK", 8, 4, 40, 14},
                {2, C::pushButton, "Cancel", 80, 4, 40, 14}});
  ExpectDialog(
      260, "Quorb - Product Information", {61, 32, 199, 74}, nullptr,
      {{DID_STATIC, C::staticText, "Quorb", 59, 54, 50, 10},
       {264, C::staticText, "0.00", 100, 54, 27, 10},
       {DID_STATIC, C::staticText, "Voxel 3D demo", 36, 42, 137, 10},
       {9999, C::staticIcon, "", 10, 42, 32, 32},
       {DID_STATIC, C::staticText, "Quorb developers", 9, 30, 181, 10},
       {DID_STATIC, C::staticText, "Comments and reports: the Quorb project", 14, 20, 171, 10},
       {1, C::pushButton, "OK", 86, 2, 36, 15}});
  ExpectDialog(600, "", {1, 1, 224, 9}, "8.Helv",
               {{601, C::staticText, "", 4, 0, 80, 8},
                {602, C::staticText, "", 90, 0, 80, 8},
                {603, C::staticText, "", 176, 0, 80, 8},
                {604, C::staticText, "", 262, 0, 80, 8}});
  // The labels keep their Latin "p" inside the Cyrillic words.
  const DialogTemplate* lighting = FindDialogTemplate(0, 201);
  // strlen counts bytes, and the Cyrillic letter takes two in UTF-8, so the comparison starts at
  // the byte just after it.
  EXPECT_EQ(std::strncmp(lighting->items[2].text + std::strlen("Я"), "p", 1), 0);
  // Items 6 and 3 are the OK button and the icon control in the rows above; adding a control
  // before them shifts both indexes.
  EXPECT_TRUE(FindDialogTemplate(0, 260)->items[6].style & BS_DEFAULT);
  EXPECT_EQ(FindDialogTemplate(0, 260)->items[3].iconId, 256u);
}

TEST_F(ProgramResourcesTest, TheStatusLineLoadsAsAVisibleStripInHelvUnits) {
  HWND status = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, 0, 600, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(WinIsWindowVisible(status));
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(status, &position));
  EXPECT_EQ(position.cx, 336);  // 224 units of 1.5 pixels
  EXPECT_EQ(position.cy, 14);
  // The template's x positions 4, 90, 176 and 262 times 1.5; the width of 80 units becomes 120 in
  // the same way.
  const LONG fieldX[] = {6, 135, 264, 393};
  for (ULONG id = 601; id <= 604; ++id) {
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(status, id), &position));
    EXPECT_EQ(position.x, fieldX[id - 601]);
    EXPECT_EQ(position.cx, 120);
  }
  WinDestroyWindow(status);
}

TEST_F(ProgramResourcesTest, TheStringTableGivesTheCaptionAndTheErrorTexts) {
  // Ids 10 to 14 hold texts; 0, 9 and 15 lie outside them and must load as empty strings of length
  // 0.
  const struct {
    ULONG id;
    const char* text;
  } rows[] = {{10, "Quorb"},
              {11, "Window class could not be registered."},
              {12, "The standard windows could not be created."},
              {13, "The drawing thread could not be created."},
              {14, "A semaphore error occurred."},
              {0, ""},
              {9, ""},
              {15, ""}};
  for (const auto& row : rows) {
    // Starts out non-empty, so that an id without a string passes only if the call writes the
    // terminator.
    char text[60] = "x";
    EXPECT_EQ(WinLoadString(hab_, 0, row.id, sizeof text, text),
              static_cast<LONG>(std::strlen(row.text)));
    EXPECT_STREQ(text, row.text);
  }
  char small[4];
  // Four bytes hold three characters and the terminator, so "Quorb" is cut to "Quo" and the result
  // is 3, the length copied.
  EXPECT_EQ(WinLoadString(hab_, 0, 10, sizeof small, small), 3);
  EXPECT_STREQ(small, "Quo");
  EXPECT_EQ(WinLoadString(hab_, 0, 16, sizeof small, small), 0);
}

TEST_F(ProgramResourcesTest, TheHelpTableMapsTheFrameToItsHelpIds) {
  const HelpTableTemplate* table = FindHelpTable(0, 10257);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->count, 1u);
  EXPECT_EQ(table->entries[0].windowId, 256u);
  // Follows the link from the table entry instead of naming the subtable's id, so the id may
  // change as long as both sides agree.
  const HelpSubtableTemplate* subtable = FindHelpSubtable(0, table->entries[0].subtableId);
  ASSERT_NE(subtable, nullptr);
  EXPECT_EQ(std::vector<ULONG>(subtable->helpIds, subtable->helpIds + subtable->count),
            (std::vector<ULONG>{10321, 10322, 10323, 10324, 10325}));
}

TEST_F(ProgramResourcesTest, TheHelpLibraryHasAPanelForEveryHelpId) {
  // Climbs from tests/resources/ to the project root. If the compiler was given a relative path,
  // the test must run from the directory that path starts in.
  const std::filesystem::path library =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" /
      "MARLOX.HLP";
  // Kept in a variable of its own because init holds only a pointer to its characters.
  const std::string name = library.string();
  HELPINIT init{44,          0, nullptr, HelpTableResource(10257), 0,
                0,           0, 0,       "Marlox Help File",       CMIC_SHOW_PANEL_ID,
                name.c_str()};
  HWND help = WinCreateHelpInstance(hab_, &init);
  ASSERT_NE(help, nullptr);
  // Drops what was recorded so far, so that the five panels counted below come from the five
  // messages alone.
  DefaultHeadlessHost().clearRecords();
  for (ULONG id = 10321; id <= 10325; ++id) EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, id, 0), 0);
  const auto panels = DefaultHeadlessHost().helpPanels();
  ASSERT_EQ(panels.size(), 5u);
  for (const auto& panel : panels) EXPECT_FALSE(panel.text.empty());
  WinDestroyHelpInstance(help);
}

TEST_F(ProgramResourcesTest, TheIconIsAClockFace) {
  const IconTemplate* icon = FindIconTemplate(0, 256);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->width, 32);
  ASSERT_EQ(icon->height, 32);
  // Rows run from the bottom up, so y = 30 is next to the top row; (15, 30) reads element 30 * 32
  // + 15 = 975.
  auto at = [&](int x, int y) { return icon->pixels[y * 32 + x]; };
  EXPECT_EQ(at(0, 0), icon->transparent);  // outside the rim
  EXPECT_EQ(at(15, 15), 0x00C02020u);      // the hub
  EXPECT_EQ(at(15, 30), 0x00303848u);      // the rim at the top
  EXPECT_EQ(at(8, 16), 0x00F4F0E6u);       // the face
}

TEST_F(ProgramResourcesTest, TheMainWindowLoadsAndItsKeysAndMenuReachTheClient) {
  // Static, because the window procedure is a lambda without captures and can't reach a local
  // vector. It therefore outlives the test and is cleared for repeated runs.
  static std::vector<MPARAM> commands;
  commands.clear();
  auto client = [](HWND window, ULONG message, MPARAM p1, MPARAM p2) -> MRESULT {
    // Records commands and still passes every message on, so the default handling stays in place.
    if (message == WM_COMMAND) commands.push_back(p1);
    return WinDefWindowProc(window, message, p1, p2);
  };
  ASSERT_TRUE(WinRegisterClass(hab_, "QuorbFrame", client, CS_SIZEREDRAW, 0));
  const ULONG flags = 0xC43F;
  HWND clientWindow = nullptr;
  // 256 is the id shared by the menu bar, the accelerator table and the icon, so the frame finds
  // all three through it.
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "QuorbFrame", "", CS_SIZEREDRAW,
                                  0, 256, &clientWindow);
  ASSERT_NE(frame, nullptr);
  HeadlessHost& host = DefaultHeadlessHost();
  // The keys go to the client window, yet must arrive as the commands of the accelerator table: F3
  // as 258, F1 as 262.
  host.pressKey(clientWindow, VK_F3);
  host.pressKey(clientWindow, VK_F1);
  // 313 sits two levels down, under View and then Standart, while 263 is directly under Help.
  EXPECT_TRUE(host.chooseMenuItem(frame, 313));
  EXPECT_TRUE(host.chooseMenuItem(frame, 263));
  // The loop takes messages until the queue is empty and never waits; the commands are compared
  // only after that.
  QMSG message;
  while (WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &message);
  EXPECT_EQ(commands, (std::vector<MPARAM>{258, 262, 313, 263}));
  // The icon is 32 wide, so this width shows that the frame took it up.
  EXPECT_EQ(host.window(frame)->iconWidth, 32);
  WinDestroyWindow(frame);
}

}  // namespace
