/*
 * Builds a frame window with its optional menu bar and client in stages, and keeps the client
 * fitted inside the frame controls. Creation checks the parent, class and resources first, links
 * the records into the window tree under Core().lock, then finishes them with the lock released,
 * in the order frame, menu bar, client. Placing and showing come last, when the children exist.
 * The flags stored in the frame give the width of its strips, and the rectangle conversion and the
 * layout on WM_SIZE share that calculation, so they agree.
 */
#include "platform/win/frames.h"

#include <algorithm>

#include "platform/win/message_loop.h"
#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

namespace {

struct FrameMargins {
  LONG left, bottom, right, top;
};

// The frame controls' strips, in the installed host's sizes (under the lock).
FrameMargins MarginsOf(ULONG flags) {
  const HostMetrics& metrics = Core().metrics;
  LONG border = 0;
  // Only one border counts: with several border flags set, the sizing border wins over the dialog
  // border, and that over the thin one.
  if (flags & FCF_SIZEBORDER) {
    border = metrics.sizeBorder;
  } else if (flags & FCF_DLGBORDER) {
    border = metrics.dialogBorder;
  } else if (flags & FCF_BORDER) {
    border = metrics.thinBorder;
  }
  // The border runs round all four sides and the other controls add to it. With a border of 4 and
  // a title bar of 20, top becomes 24 and the other three stay 4.
  FrameMargins margins{border, border, border, border};
  if (flags & FCF_TITLEBAR) margins.top += metrics.titleBarHeight;
  if (flags & FCF_MENU) margins.top += metrics.menuBarHeight;
  if (flags & FCF_HORZSCROLL) margins.bottom += metrics.scrollBarWidth;
  if (flags & FCF_VERTSCROLL) margins.right += metrics.scrollBarWidth;
  return margins;
}

// What the host shows of the frame controls the flags ask for.
HostFrameControls FrameControlsOf(ULONG flags) {
  // Each flag is copied by itself, so FCF_SIZEBORDER with FCF_BORDER sets both border fields,
  // although MarginsOf counts only the first. The menu has no field because it is a window of its
  // own.
  HostFrameControls controls;
  controls.titleBar = (flags & FCF_TITLEBAR) != 0;
  controls.systemMenu = (flags & FCF_SYSMENU) != 0;
  controls.minimizeButton = (flags & FCF_MINBUTTON) != 0;
  controls.maximizeButton = (flags & FCF_MAXBUTTON) != 0;
  controls.sizeBorder = (flags & FCF_SIZEBORDER) != 0;
  controls.thinBorder = (flags & FCF_BORDER) != 0;
  controls.horizontalScrollBar = (flags & FCF_HORZSCROLL) != 0;
  controls.verticalScrollBar = (flags & FCF_VERTSCROLL) != 0;
  return controls;
}

bool Fail(ERRORID error) {
  SetLastError(error);
  return false;
}

// Checks everything the frame needs before anything is made (under the lock).
bool Prepare(HWND parent, ULONG flags, const char* clientClass, HMODULE module, ULONG id,
             WindowRecord** parentRecord, const MenuTemplate** menu,
             const AcceleratorTableTemplate** accelerators, const IconTemplate** icon) {
  WindowRecord* noOwner = nullptr;
  if (!ResolveRelativesLocked(parent, nullptr, parentRecord, &noOwner)) return false;
  // A null or empty class name means a frame without a client, so there is nothing to look up.
  if (clientClass && *clientClass && !Core().classes.count(clientClass)) {
    return Fail(WINERR_CLASS_NOT_REGISTERED);
  }
  // The lookup runs only when its flag is set. Otherwise the caller's pointer keeps the null it
  // started with, which later means that the frame has no such resource.
  if ((flags & FCF_MENU) && !(*menu = FindMenuTemplate(module, id))) {
    return Fail(WINERR_RESOURCE_NOT_FOUND);
  }
  if ((flags & FCF_ACCELTABLE) && !(*accelerators = FindAcceleratorTable(module, id))) {
    return Fail(WINERR_RESOURCE_NOT_FOUND);
  }
  if ((flags & FCF_ICON) && !(*icon = FindIconTemplate(module, id))) {
    return Fail(WINERR_RESOURCE_NOT_FOUND);
  }
  return true;
}

}  // namespace

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, const ULONG* createFlags,
                        const char* clientClass, const char* title, ULONG clientStyle,
                        HMODULE module, ULONG resourceId, HWND* client) {
  // Cleared before anything can fail, so the caller finds null here on every failure path.
  if (client) *client = nullptr;
  if (!createFlags) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return nullptr;
  }
  const ULONG flags = *createFlags;
  WindowRecord* frame = nullptr;
  WindowRecord* menuBar = nullptr;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* parentRecord = nullptr;
    const MenuTemplate* menu = nullptr;
    const AcceleratorTableTemplate* accelerators = nullptr;
    const IconTemplate* icon = nullptr;
    if (!Prepare(parent, flags, clientClass, module, resourceId, &parentRecord, &menu,
                 &accelerators, &icon)) {
      return nullptr;
    }
    frame = NewWindowLocked(WindowKind::frame, parentRecord, nullptr);
    frame->hostKind = HostWindowKind::frame;
    frame->className = "#frame";
    frame->procedure = FrameWindowProc;
    // The frame starts hidden even when the caller wants it shown; WS_VISIBLE is acted on at the
    // end, once the children exist and the frame has its place.
    frame->style = frameStyle & ~WS_VISIBLE;
    frame->id = resourceId;
    frame->text = title ? title : "";
    frame->frameFlags = flags;
    frame->frameControls = FrameControlsOf(flags);
    frame->accelerators = accelerators;
    frame->icon = icon;
    if (menu) {
      // The menu bar has the frame as both parent and owner. The owner matters later: a chosen
      // menu item is posted to it as WM_COMMAND.
      menuBar = NewWindowLocked(WindowKind::menu, frame, frame);
      menuBar->hostKind = HostWindowKind::menu;
      menuBar->className = "#menu";
      menuBar->procedure = MenuWindowProc;
      menuBar->id = FID_MENU;
      menuBar->menuTemplate = menu;
      frame->menuBar = menuBar;
    }
  }
  HWND frameHandle = frame;
  if (!FinishCreation(frameHandle, nullptr)) return nullptr;
  // Destroying the frame here undoes the part that was already finished.
  if (menuBar && !FinishCreation(menuBar, nullptr)) {
    WinDestroyWindow(frameHandle);
    return nullptr;
  }
  HWND clientHandle = nullptr;
  if (clientClass && *clientClass) {
    {
      std::lock_guard<std::mutex> guard(Core().lock);
      // The lock was free while the frame and menu bar were being finished, so the frame is looked
      // up again before a child is linked to it.
      if (!FindWindow(frameHandle)) return nullptr;
      ClassRecord& registered = Core().classes[clientClass];
      WindowRecord* record = NewWindowLocked(WindowKind::plain, frame, frame);
      record->className = clientClass;
      record->procedure = registered.procedure;
      record->classStyle = registered.style;
      // The client is visible from the start, whatever clientStyle says, so showing the frame is
      // enough to show both.
      record->style = clientStyle | WS_VISIBLE;
      record->visible = true;
      record->id = FID_CLIENT;
      // From here LayoutFrame can find the client and give it a size.
      frame->client = record;
      clientHandle = record;
    }
    if (!FinishCreation(clientHandle, nullptr)) {
      WinDestroyWindow(frameHandle);
      return nullptr;
    }
  }
  if (flags & FCF_SHELLPOSITION) {
    SIZEL screen{0, 0};
    // Without a host the screen counts as 0 by 0, and so do the place and size below. A screen of
    // 1600 by 1200 gives position 200, 150 and size 1200 by 900.
    if (HostUse host; host) screen = host->screenSize();
    WinSetWindowPos(frameHandle, HWND_TOP, screen.cx / 8, screen.cy / 8, screen.cx * 3 / 4,
                    screen.cy * 3 / 4, SWP_MOVE | SWP_SIZE);
  }
  if (frameStyle & WS_VISIBLE) {
    // Only a child of the desktop is activated and raised; a frame inside another window is just
    // shown.
    const bool topLevel = parent == HWND_DESKTOP;
    WinSetWindowPos(frameHandle, HWND_TOP, 0, 0, 0, 0,
                    SWP_SHOW | (topLevel ? SWP_ACTIVATE | SWP_ZORDER : 0));
  }
  // The calls above ran without the lock, so the frame is checked once more before its handle is
  // given out.
  if (!WinIsWindow(nullptr, frameHandle)) return nullptr;
  if (client) *client = clientHandle;
  return frameHandle;
}

// Moves each edge by its own strip, in coordinates where y grows upwards. With strips of 4 and a
// top of 24, the frame rectangle 0, 0, 200, 100 becomes the client rectangle 4, 4, 196, 76; the
// opposite sign turns it back.
BOOL WinCalcFrameRect(HWND frame, RECTL* rect, BOOL frameToClient) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(frame);
  if (!record) return 0;
  if (!rect) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  const FrameMargins m = MarginsOf(record->frameFlags);
  const LONG sign = frameToClient ? 1 : -1;
  rect->xLeft += sign * m.left;
  rect->yBottom += sign * m.bottom;
  rect->xRight -= sign * m.right;
  rect->yTop -= sign * m.top;
  return 1;
}

void LayoutFrame(HWND frame) {
  HWND client = nullptr;
  RECTL inside{0, 0, 0, 0};
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(frame);
    if (!record || !record->client) return;
    client = record->client;
    const FrameMargins m = MarginsOf(record->frameFlags);
    // The far edges never fall below the near ones, so a frame smaller than its strips gives the
    // client size 0, not a negative one. A width of 6 with borders of 4 gives max(4, 2) = 4, hence
    // width 0.
    inside = RECTL{m.left, m.bottom, std::max(m.left, record->cx - m.right),
                   std::max(m.bottom, record->cy - m.top)};
  }
  // Called after the block has released the lock; the handle and rectangle were copied out for
  // this.
  WinSetWindowPos(client, nullptr, inside.xLeft, inside.yBottom, inside.xRight - inside.xLeft,
                  inside.yTop - inside.yBottom, SWP_MOVE | SWP_SIZE);
}

MRESULT FrameWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_SIZE:
      LayoutFrame(window);
      return 0;
    case WM_COMMAND:
    case WM_CLOSE:
    case WM_CHAR: {
      // The client's answer becomes the frame's own. A frame without a client leaves these
      // messages to the default procedure.
      HWND client = WinWindowFromID(window, FID_CLIENT);
      if (client) return WinSendMsg(client, message, param1, param2);
      return WinDefWindowProc(window, message, param1, param2);
    }
    default:
      return WinDefWindowProc(window, message, param1, param2);
  }
}

// Painting is the only message with default handling; the rest are answered with 0. Menu choices
// do not come through here, since the host input posts them straight to the owner.
MRESULT MenuWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_PAINT) return WinDefWindowProc(window, message, param1, param2);
  return 0;
}
