// The desktop manners of the Qt host: the windows' icon, dialogs and boxes over their owner,
// the text of the field a dialog opens with selected, the accelerators' keys in the menus and
// the wheel reported as its own message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/qt/test_support/widget_readback.h"
#include "platform/win/resource_templates.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

class QtManners : public QtHostTest {
 protected:
  // Dialog 201, modeless, owned by the client and shown; null when it cannot be loaded.
  HWND showLightingDialog(HWND client);
};

const std::vector<int> IconSizes{32, 64, 128, 256};

HWND QtManners::showLightingDialog(HWND client) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, client, LightingStandInProc, 0, 201, nullptr);
  if (dialog) WinShowWindow(dialog, 1);
  pump();
  return dialog;
}

TEST_F(QtManners, EveryTopLevelWindowShowsTheProgramIconAtTheIconFilesSizes) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  pump();
  const auto shown = QtShown(host(), frame);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->iconSizes, IconSizes);
  // Docks match the windows to the desktop entry by this name.
  EXPECT_EQ(QtDesktopFileName(), "org.quorb.Quorb");
  // The largest is the artwork enlarged eight times, each pixel a block of one colour, with
  // the artwork's transparent pixels clear.
  const IconTemplate* artwork = FindIconTemplate(0, 256);
  ASSERT_NE(artwork, nullptr);
  const std::vector<uint32_t> large = QtWindowIcon(host(), frame, 256);
  ASSERT_EQ(large.size(), size_t{256 * 256});
  int differing = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const uint32_t pixel = artwork->pixels[(31 - y / 8) * 32 + x / 8];
      const uint32_t expected = pixel == artwork->transparent ? 0u : (pixel | 0xFF000000u);
      const uint32_t got = large[size_t(y) * 256 + x];
      // Clear pixels may keep any colour.
      if ((expected >> 24) == 0 ? (got >> 24) != 0 : got != expected) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);

  // A dialog of the program shows it too.
  HWND dialog = showLightingDialog(client);
  ASSERT_NE(dialog, nullptr);
  const auto dialogShown = QtShown(host(), dialog);
  ASSERT_TRUE(dialogShown.has_value());
  EXPECT_EQ(dialogShown->iconSizes, IconSizes);
  WinDestroyWindow(dialog);
}

TEST_F(QtManners, ADialogOpensCentredOverItsOwnerAndStaysOnTheScreen) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  const int screen = screenHeight();
  const struct {
    const char* where;
    LONG x, y, cx, cy;  // the frame, in the services' coordinates
  } places[] = {
      {"in the middle", 300, 200, 500, 400},
      {"half off the lower-left corner", -200, -150, 400, 300},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, place.x, place.y, place.cx, place.cy,
                                SWP_MOVE | SWP_SIZE));
    pump();
    const auto owner = QtShown(host(), frame);
    ASSERT_TRUE(owner.has_value());
    HWND dialog = showLightingDialog(client);
    ASSERT_NE(dialog, nullptr);
    const auto shown = QtShown(host(), dialog);
    ASSERT_TRUE(shown.has_value());
    // Frame over frame, the frame kept on the screen.
    int frameX = owner->frameX + (owner->frameWidth - shown->frameWidth) / 2;
    int frameY = owner->frameY + (owner->frameHeight - shown->frameHeight) / 2;
    frameX = std::max(frameX, 0);
    frameY = std::min(std::max(frameY, 0), screen - shown->frameHeight);
    EXPECT_EQ(shown->frameX, frameX);
    EXPECT_EQ(shown->frameY, frameY);
    const int x = shown->x, y = shown->y;
    // The services learn the place, in their coordinates.
    SWP position{};
    ASSERT_TRUE(pumpUntil([&] {
      return WinQueryWindowPos(dialog, &position) && position.x == x;
    }));
    EXPECT_EQ(position.y, screen - y - shown->height);
    WinDestroyWindow(dialog);
    pump();
  }
}

TEST_F(QtManners, TheFieldADialogOpensWithHasItsTextSelectedSoTypingReplacesIt) {
  HWND client = nullptr;
  makeFrame(&client);
  pump();
  std::optional<QtShownWindow> field;
  LightingFirstText = "1.000";  // as the program fills it
  LightingTyped.clear();
  // Looks every few milliseconds until the field has the focus (for at most two seconds),
  // then types and presses OK.
  std::function<void(int)> look = [&](int tries) {
    HWND shown = WinWindowFromID(HWND_DESKTOP, 201);
    field = shown ? QtShown(host(), WinWindowFromID(shown, 100)) : std::nullopt;
    if (tries > 0 && !(field && field->focused && !field->selectedText.empty())) {
      QtLater(host(), 10, [&look, tries] { look(tries - 1); });
      return;
    }
    if (!shown) return;
    QtTypeText(host(), WinWindowFromID(shown, 100), "2");
    QtClickButton(host(), WinWindowFromID(shown, 1));
  };
  QtLater(host(), 10, [&look] { look(200); });
  WinDlgBox(HWND_DESKTOP, client, LightingStandInProc, 0, 201, nullptr);
  ASSERT_TRUE(field.has_value());
  EXPECT_TRUE(field->focused);
  EXPECT_EQ(field->selectedText, "1.000");
  EXPECT_EQ(LightingTyped, "2");
}

TEST_F(QtManners, AClickOnTheStatusLineLeavesTheKeysWhereTheyWereSoEscCannotCloseIt) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  HWND status = WinLoadDlg(client, client, nullptr, 0, 600, nullptr);
  ASSERT_NE(status, nullptr);
  pump();
  const auto shown = QtShown(host(), status);
  ASSERT_TRUE(shown.has_value());
  EXPECT_FALSE(shown->topLevel);
  EXPECT_FALSE(shown->takesFocus);
  ASSERT_TRUE(QtSendMouse(host(), status, QtMouseAction::press, 1, 5, 5));
  ASSERT_TRUE(QtSendMouse(host(), status, QtMouseAction::release, 1, 5, 5));
  pump();
  ASSERT_TRUE(QtSendKey(host(), frame, "Esc"));
  pump();
  EXPECT_TRUE(WinIsWindowVisible(status)) << "Esc cancelled the status line away";
  // The frame's own window still takes a click's focus.
  EXPECT_TRUE(QtShown(host(), frame)->takesFocus);
}

TEST_F(QtManners, AMessageBoxOpensCentredOverItsOwnerOrOverTheActiveWindow) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  // Off the screen's middle, so that a box centred on the screen would show it.
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 40, 30, 420, 300, SWP_MOVE | SWP_SIZE));
  pump();
  const auto owner = QtShown(host(), frame);
  ASSERT_TRUE(owner.has_value());
  ASSERT_TRUE(pumpUntil([&] { return QtIsActiveWindow(host(), frame); }));
  const struct {
    const char* what;
    HWND owner;
  } cases[] = {{"owned by the client", client}, {"on the desktop", HWND_DESKTOP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QtShownBox> boxes;
    QtLater(host(), 100, [&] {
      boxes = QtMessageBoxes(host());
      QtPressBoxButton(host(), 0, "&No");
    });
    WinMessageBox(HWND_DESKTOP, c.owner, "Are you sure you want to quit?", "Quorb", 0,
                  MB_YESNO | MB_ICONQUESTION);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].x + boxes[0].width / 2.0, owner->x + owner->width / 2.0, 1.0);
    EXPECT_NEAR(boxes[0].y + boxes[0].height / 2.0, owner->y + owner->height / 2.0, 1.0);
  }
}

// A menu bar and a popup whose commands have accelerators, and one without.
const MenuItemTemplate Commands[] = {
    {.id = 10, .text = "~Quit"}, {.id = 11, .text = "~Help"}, {.id = 12, .text = "~Plain"}};
const MenuItemTemplate Bar[] = {
    {.id = 1, .text = "~File", .style = MIS_TEXT | MIS_SUBMENU, .submenu = Commands,
     .submenuCount = 3}};
const MenuTemplate Menus[] = {{.id = 5, .items = Bar, .count = 1},
                              {.id = 6, .items = Commands, .count = 3}};
const AcceleratorTemplate Keys[] = {{.flags = AF_VIRTUALKEY, .key = VK_F3, .command = 10},
                                    {.flags = AF_VIRTUALKEY, .key = VK_F1, .command = 11},
                                    {.flags = 0, .key = 'x', .command = 12}};
const AcceleratorTableTemplate KeyTables[] = {{.id = 5, .entries = Keys, .count = 3}};
const ResourceTable KeyedResources{.menus = Menus,
                                   .menuCount = 2,
                                   .acceleratorTables = KeyTables,
                                   .acceleratorTableCount = 1};
constexpr HMODULE KeyedModule = 77;

TEST_F(QtManners, MenusShowTheKeyOfEachCommandThatHasAnAccelerator) {
  ASSERT_TRUE(WinRegisterResources(KeyedModule, &KeyedResources));
  const ULONG flags = 0x0004 | 0x8000;  // FCF_MENU | FCF_ACCELTABLE
  HWND client = nullptr;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorded", "", 0,
                                  KeyedModule, 5, &client);
  ASSERT_NE(frame, nullptr);
  made_.push_back(frame);
  pump();
  const struct {
    ULONG id;
    const char* key;
  } expected[] = {{10, "F3"}, {11, "F1"}, {12, ""}};
  const std::vector<QtMenuEntry> bar = QtMenuBarEntries(host(), frame);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    auto found = std::find_if(bar.begin(), bar.end(), [&](const QtMenuEntry& m) { return m.id == e.id; });
    ASSERT_NE(found, bar.end());
    EXPECT_EQ(found->key, e.key);
  }
  // The text keeps its mnemonic; the key stands apart from it.
  EXPECT_EQ(bar[1].text, "&Quit");
  EXPECT_EQ(bar[1].mnemonic, "Alt+Q");

  // A popup owned by a window inside the frame shows the frame's keys.
  HWND popup = WinLoadMenu(client, KeyedModule, 6);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(WinPopupMenu(client, client, popup, 10, 10, 0, 0));
  pump();
  const std::vector<QtMenuEntry> popped = QtPopupEntries(host());
  ASSERT_EQ(popped.size(), 3u);
  EXPECT_EQ(popped[0].key, "F3");
  EXPECT_EQ(popped[2].key, "");
  WinDestroyWindow(popup);

  // In the program's own menu only File > Open... has a command that an accelerator sends.
  HWND programClient = nullptr;
  HWND program = makeFrame(&programClient);
  pump();
  for (const QtMenuEntry& entry : QtMenuBarEntries(host(), program)) {
    EXPECT_EQ(entry.key, entry.id == 401 ? "Ctrl+O" : "") << entry.path;
  }
}

TEST_F(QtManners, TheWheelComesAsItsOwnMessageWithTheTurnAndThePointer) {
  HWND window = makeWindow(HWND_DESKTOP, 100, 100, 200, 150);
  pump();
  ClearReceived();
  for (const int delta : {120, -240, 15}) {
    ASSERT_TRUE(QtSendWheel(host(), window, 20, 30, delta));
  }
  pump();
  const auto turns = received(window, WM_MOUSEWHEEL);
  ASSERT_EQ(turns.size(), 3u);
  const int expected[] = {120, -240, 15};
  for (size_t i = 0; i < turns.size(); ++i) {
    EXPECT_EQ(SHORT1FROMMP(turns[i].param2), expected[i]);
    // Qt's y = 30 from the top is the services' 150 - 1 - 30 from the bottom.
    EXPECT_EQ(SHORT1FROMMP(turns[i].param1), 20);
    EXPECT_EQ(SHORT2FROMMP(turns[i].param1), 119);
  }
}

}  // namespace
