#include <cstring>

#include "app/dialogs.h"
#include "platform/win/win.h"
#include "shell/config_record.h"

namespace {

constexpr ULONG VersionField = 264;
constexpr ULONG OkButton = 1;

}  // namespace

MRESULT ProductInfoDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_INITDLG: {
      // The version field holds at most eight characters and need not end in a zero.
      char version[sizeof TheConfig.version + 1] = {};
      std::memcpy(version, TheConfig.version, sizeof TheConfig.version);
      WinSetDlgItemText(dialog, VersionField, version);
      return 0;
    }
    case WM_COMMAND:
      if (static_cast<USHORT>(SHORT1FROMMP(param1)) == OkButton) {
        WinDismissDlg(dialog, 1);
        return 0;
      }
      break;
    default:
      break;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}
