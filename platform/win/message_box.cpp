#include "platform/win/message_box.h"

#include "platform/win/win_core.h"

ULONG WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                    ULONG style) {
  HostMessageBox box;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    if ((parent && !FindWindowOrDesktop(parent)) || (owner && !FindWindowOrDesktop(owner))) {
      return MBID_ERROR;
    }
    if ((style & MB_BUTTONS) > MB_YESNOCANCEL) {
      SetLastError(WINERR_INVALID_PARAMETER);
      return MBID_ERROR;
    }
    box.parent = parent;
    box.owner = owner;
  }
  box.text = text ? text : "";
  box.caption = caption ? caption : "";
  box.id = id;
  box.style = style;
  switch (style & MB_BUTTONS) {
    case MB_OKCANCEL:
      box.buttons = {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
      break;
    case MB_YESNO:
      box.buttons = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
      break;
    case MB_YESNOCANCEL:
      box.buttons = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "Cancel"}};
      break;
    default:
      box.buttons = {{MBID_OK, "OK"}};
      break;
  }
  return CurrentHost().showMessageBox(box);
}

BOOL WinAlarm(HWND, ULONG kind) {
  if (kind != WA_WARNING && kind != WA_NOTE && kind != WA_ERROR) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  CurrentHost().alarm(kind);
  return 1;
}
