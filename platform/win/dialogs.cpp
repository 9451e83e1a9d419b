/*
 * Builds dialogs from templates and runs them, modal or not. WinLoadDlg creates the window records
 * under the core lock, tells the host about them, calls the dialog procedure with WM_INITDLG and
 * only then shows the dialog if the template asks for it. WinProcessDlg dispatches the thread's
 * messages until the record is marked dismissed; WinDismissDlg sets that mark with the result and
 * posts an empty message to wake the loop. The record, guarded by the core lock, is the state they
 * share, and the host and the procedure are called after that lock is released.
 */
#include "platform/win/dialogs.h"

#include <algorithm>

#include "platform/win/message_delivery.h"
#include "platform/win/message_loop.h"
#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

namespace {

// What the host shows of a dialog's frame style.
HostFrameControls DialogFrameControlsOf(ULONG frameStyle) {
  HostFrameControls controls;
  controls.titleBar = (frameStyle & FS_TITLEBAR) != 0;
  controls.systemMenu = (frameStyle & FS_SYSMENU) != 0;
  controls.thinBorder = (frameStyle & FS_BORDER) != 0;
  return controls;
}

// Rounds to the nearest pixel for values from zero up, since 8 is half of 16: 3 units of 24
// sixteenths give (72 + 8) / 16 = 5 for an exact 4.5.
LONG ToPixels(LONG units, LONG sixteenths) { return (units * sixteenths + 8) / 16; }

HostWindowKind HostKindOf(DialogControl control) {
  switch (control) {
    case DialogControl::staticIcon:
      return HostWindowKind::staticIcon;
    case DialogControl::entryField:
      return HostWindowKind::entryField;
    case DialogControl::pushButton:
      return HostWindowKind::pushButton;
    case DialogControl::staticText:
    default:
      return HostWindowKind::staticText;
  }
}

// Sorts controls the same way as HostKindOf; a new kind needs a case in both, or it turns into
// static text.
const char* ClassOf(DialogControl control) {
  switch (control) {
    case DialogControl::staticIcon:
      return "#icon";
    case DialogControl::entryField:
      return "#entryfield";
    case DialogControl::pushButton:
      return "#button";
    case DialogControl::staticText:
    default:
      return "#static";
  }
}

// Makes the dialog and its controls from the template (under the lock); they are announced
// to the host afterwards. Null when the parent or owner does not exist.
WindowRecord* BuildDialogLocked(const DialogTemplate& dialog, HMODULE module, HWND parent,
                                HWND owner, PFNWP procedure, DialogUnits units) {
  WindowRecord* parentRecord = nullptr;
  WindowRecord* ownerRecord = nullptr;
  // Resolved before anything is created, so a failure leaves no half-made dialog behind.
  if (!ResolveRelativesLocked(parent, owner, &parentRecord, &ownerRecord)) return nullptr;
  WindowRecord* record = NewWindowLocked(WindowKind::dialog, parentRecord, ownerRecord);
  record->hostKind = HostWindowKind::dialog;
  record->className = "#dialog";
  record->procedure = procedure ? procedure : WinDefDlgProc;
  // The dialog starts hidden even if the template wants it visible; WinLoadDlg reads the
  // template's own style to show it after WM_INITDLG.
  record->style = dialog.style & ~WS_VISIBLE;
  record->frameFlags = dialog.frameStyle;
  record->frameControls = DialogFrameControlsOf(dialog.frameStyle);
  record->id = dialog.id;
  record->text = dialog.title ? dialog.title : "";
  record->font = dialog.font ? dialog.font : "";
  record->x = ToPixels(dialog.x, units.xSixteenths);
  record->y = ToPixels(dialog.y, units.ySixteenths);
  record->cx = ToPixels(dialog.cx, units.xSixteenths);
  record->cy = ToPixels(dialog.cy, units.ySixteenths);
  for (size_t i = 0; dialog.items && i < dialog.count; ++i) {
    const DialogItemTemplate& item = dialog.items[i];
    WindowRecord* control = NewWindowLocked(WindowKind::control, record, record);
    control->hostKind = HostKindOf(item.control);
    control->className = ClassOf(item.control);
    control->procedure = ControlWindowProc;
    control->style = item.style;
    control->id = item.id;
    control->text = item.text ? item.text : "";
    control->font = record->font;
    control->x = ToPixels(item.x, units.xSixteenths);
    control->y = ToPixels(item.y, units.ySixteenths);
    control->cx = ToPixels(item.cx, units.xSixteenths);
    control->cy = ToPixels(item.cy, units.ySixteenths);
    // Controls take their visibility from the template at once, unlike the dialog itself.
    control->visible = (item.style & WS_VISIBLE) != 0;
    if (item.control == DialogControl::staticIcon) {
      control->icon = FindIconTemplate(module, item.iconId);
    }
  }
  return record;
}

// Copies the descriptions under the lock and calls the host without it. The dialog comes before
// its direct children, so the host hears of a parent before its controls.
void AnnounceTree(HWND window) {
  std::vector<HostWindow> described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return;
    described.push_back(Describe(*record));
    for (WindowRecord* child : record->children) described.push_back(Describe(*child));
  }
  HostUse host;
  if (!host) return;
  for (const HostWindow& each : described) host->windowCreated(each);
}

}  // namespace

// In sixteenths, a quarter of the width is width * 4 and an eighth of the height is height * 2: a
// width of 6 gives 24, or 1.5 pixels, and a height of 16 gives 32, or 2 pixels. Metrics below 1
// count as 1, so a unit never shrinks to nothing.
DialogUnits DialogUnitsOfFont(const char* font) {
  HostFontMetrics metrics;
  if (HostUse host; host) metrics = host->fontMetrics(font ? font : "");
  // A unit is a quarter of the average character width and an eighth of the height.
  return DialogUnits{std::max<LONG>(metrics.averageCharWidth, 1) * 4,
                     std::max<LONG>(metrics.height, 1) * 2};
}

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                void* createParams) {
  const DialogTemplate* dialog = FindDialogTemplate(module, id);
  if (!dialog) {
    SetLastError(WINERR_RESOURCE_NOT_FOUND);
    return nullptr;
  }
  const DialogUnits units = DialogUnitsOfFont(dialog->font);
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    window = BuildDialogLocked(*dialog, module, parent, owner, procedure, units);
    if (!window) return nullptr;
  }
  AnnounceTree(window);
  HWND focus = nullptr;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    // Looked up again because the lock was free during the announcement and the window may be
    // gone.
    WindowRecord* record = FindWindow(window);
    if (record && !record->children.empty()) focus = record->children.front();
  }
  // Called without the lock, since the procedure may call window functions that take it.
  CallProcedure(window, WM_INITDLG, reinterpret_cast<MPARAM>(focus),
                reinterpret_cast<MPARAM>(createParams));
  // The procedure may have destroyed the dialog or shown it already, so both are checked first.
  if ((dialog->style & WS_VISIBLE) && WinIsWindow(nullptr, window) && !WinIsWindowVisible(window)) {
    WinSetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  }
  return WinIsWindow(nullptr, window) ? window : nullptr;
}

ULONG WinProcessDlg(HWND dialog) {
  HostWindow described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(dialog);
    if (!record || record->kind != WindowKind::dialog) return DID_ERROR;
    // The loop reads the calling thread's messages, so only the thread that owns the dialog may
    // run it.
    if (record->thread != std::this_thread::get_id()) {
      SetLastError(WINERR_NOT_OWNER_THREAD);
      return DID_ERROR;
    }
    record->modal = true;
    record->dismissed = false;
    described = Describe(*record);
  }
  if (HostUse host; host) host->windowChanged(described);
  if (!WinIsWindowVisible(dialog)) {
    WinSetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(Core().lock);
      WindowRecord* record = FindWindow(dialog);
      // A handler may have destroyed the dialog during the previous pass, so the handle is looked
      // up before each wait and no record pointer is kept.
      if (!record) return DID_ERROR;
      if (record->dismissed) {
        record->modal = false;
        return record->result;
      }
    }
    QMSG message;
    if (!WinGetMsg(nullptr, &message, nullptr, 0, 0)) {
      // The program is quitting: end the dialog and leave the quit for the caller's loop.
      if (message.message == WM_QUIT) WinPostMsg(nullptr, WM_QUIT, message.param1, message.param2);
      return DID_ERROR;
    }
    WinDispatchMsg(nullptr, &message);
  }
}

ULONG WinDlgBox(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                void* createParams) {
  HWND dialog = WinLoadDlg(parent, owner, procedure, module, id, createParams);
  if (!dialog) return DID_ERROR;
  const ULONG result = WinProcessDlg(dialog);
  WinDestroyWindow(dialog);
  return result;
}

BOOL WinDismissDlg(HWND dialog, ULONG result) {
  HostWindow described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(dialog);
    if (!record) return 0;
    if (record->kind != WindowKind::dialog) {
      SetLastError(WINERR_INVALID_WINDOW);
      return 0;
    }
    // Set before the wake-up message is posted, so the loop finds the mark when it looks again.
    // The window is only hidden here; destroying it is left to the caller, as WinDlgBox does.
    record->dismissed = true;
    record->result = result;
    record->visible = false;
    described = Describe(*record);
  }
  if (HostUse host; host) host->windowChanged(described);
  // Wakes a modal loop that waits for input, wherever the call came from.
  WinPostMsg(dialog, WM_NULL, 0, 0);
  return 1;
}

MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_INITDLG:
      return 0;
    case WM_COMMAND:
      // The cast to 16 bits unsigned keeps a high id from being sign-extended: 0x8001 becomes
      // 32769, not 0xFFFF8001.
      WinDismissDlg(dialog, static_cast<ULONG>(static_cast<uint16_t>(SHORT1FROMMP(param1))));
      return 0;
    case WM_CLOSE:
      WinDismissDlg(dialog, DID_CANCEL);
      return 0;
    default:
      return WinDefWindowProc(dialog, message, param1, param2);
  }
}

MRESULT ControlWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_PAINT) return WinDefWindowProc(window, message, param1, param2);
  return 0;
}
