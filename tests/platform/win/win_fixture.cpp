/*
 * A recorder window procedure appends what it receives to one log for the whole process, and tests
 * read copies of that log. The log locks itself in each method, because windows of different
 * threads may write to it while a test reads. Around each test the fixture sets the host, makes an
 * anchor block and then a queue, and registers the class and the templates; teardown undoes
 * windows, queue and anchor block in that order. Tests create windows through the fixture's
 * helpers and dispatch waiting messages with its pump.
 */
#include "tests/platform/win/win_fixture.h"

void MessageLog::add(const RecordedMessage& message) {
  std::lock_guard<std::mutex> guard(mutex_);
  messages_.push_back(message);
}

// The copy is made under the lock, so a caller can walk it while other messages are still being
// added.
std::vector<RecordedMessage> MessageLog::all() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return messages_;
}

std::vector<ULONG> MessageLog::idsFor(HWND window) const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<ULONG> ids;
  for (const RecordedMessage& each : messages_) {
    if (each.window == window && each.message != WM_PAINT) ids.push_back(each.message);
  }
  return ids;
}

void MessageLog::clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  messages_.clear();
}

MessageLog& Log() {
  // Built on the first call and kept until the process ends, so messages of one test would reach
  // the next if SetUp did not clear them.
  static MessageLog log;
  return log;
}

MRESULT RecorderProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  // Logged before the default handling, so messages which that handling sends to the same window
  // come later in the log.
  Log().add(RecordedMessage{window, message, param1, param2, std::this_thread::get_id()});
  return WinDefWindowProc(window, message, param1, param2);
}

namespace {

const DialogItemTemplate TestDialogItems[] = {
    {.control = DialogControl::entryField,
     .id = 51,
     .text = "",
     .x = 10,
     .y = 30,
     .cx = 40,
     .cy = 8,
     .style = WS_VISIBLE | ES_MARGIN},
    {.control = DialogControl::staticText,
     .id = 52,
     .text = "Label",
     .x = 10,
     .y = 40,
     .cx = 40,
     .cy = 8},
    {.control = DialogControl::pushButton,
     .id = 1,
     .text = "OK",
     .x = 4,
     .y = 4,
     .cx = 30,
     .cy = 12,
     .style = WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT},
    {.control = DialogControl::pushButton,
     .id = 2,
     .text = "Cancel",
     .x = 40,
     .y = 4,
     .cx = 30,
     .cy = 12,
     .style = WS_VISIBLE | BS_PUSHBUTTON},
};

const MenuItemTemplate TestSubmenu[] = {{.id = 64, .text = "~Deep"}};
// The separator counts as an item: the menu's count of 4 includes it, but not the submenu's own
// entry.
const MenuItemTemplate TestMenuItems[] = {
    {.id = 61, .text = "~First"},
    {.id = 0, .text = "", .style = MIS_SEPARATOR},
    {.id = 62, .text = "~Second"},
    {.id = 63,
     .text = "~More",
     .style = MIS_TEXT | MIS_SUBMENU,
     .submenu = TestSubmenu,
     .submenuCount = 1},
};

const AcceleratorTemplate TestAccelerators[] = {
    {.flags = AF_VIRTUALKEY, .key = VK_F3, .command = 258},
    {.flags = AF_VIRTUALKEY, .key = VK_F1, .command = 262},
};

const uint32_t TestIconPixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};

// The item count is written by hand and has to follow the length of TestDialogItems.
const DialogTemplate TestDialogs[] = {
    {.id = 50,
     .title = "Test dialog",
     .x = 10,
     .y = 20,
     .cx = 100,
     .cy = 60,
     .style = WS_VISIBLE,
     .frameStyle = FS_DLGBORDER | FS_TITLEBAR,
     .items = TestDialogItems,
     .count = 4},
};
const MenuTemplate TestMenus[] = {{.id = 60, .items = TestMenuItems, .count = 4}};
const AcceleratorTableTemplate TestAcceleratorTables[] = {
    {.id = 60, .entries = TestAccelerators, .count = 2}};
const IconTemplate TestIcons[] = {{.id = 60, .width = 2, .height = 2, .pixels = TestIconPixels}};

const ResourceTable TestResources{
    .menus = TestMenus,
    .menuCount = 1,
    .acceleratorTables = TestAcceleratorTables,
    .acceleratorTableCount = 1,
    .dialogs = TestDialogs,
    .dialogCount = 1,
    .icons = TestIcons,
    .iconCount = 1,
};

}  // namespace

void WinTest::SetUp() {
  WinSetHost(&host());
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, nullptr);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, nullptr);
  ASSERT_TRUE(WinRegisterClass(hab_, "Recorder", RecorderProc, 0, 0));
  ASSERT_TRUE(WinRegisterResources(TestModule, &TestResources));
  // Cleared last, so a test starts without the traces of setup.
  Log().clear();
  host().clearRecords();
}

void WinTest::TearDown() {
  for (HWND window : made_) WinDestroyWindow(window);
  // Takes what destroying the windows left behind while the queue still exists.
  pump();
  host().clearRecords();
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
}

void WinTest::pump() {
  QMSG message;
  while (WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is dropped and the loop goes on, so messages behind it are still dispatched.
    if (message.message != WM_QUIT) WinDispatchMsg(hab_, &message);
  }
}

HWND WinTest::makeWindow(LONG x, LONG y, LONG cx, LONG cy) {
  HWND window = WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE, x, y, cx, cy, nullptr,
                                HWND_TOP, 0, nullptr, nullptr);
  if (window) made_.push_back(window);
  return window;
}

HWND WinTest::makeChild(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id) {
  // Not added to made_: a child goes when its parent is destroyed.
  return WinCreateWindow(parent, "Recorder", "", WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id,
                         nullptr, nullptr);
}
