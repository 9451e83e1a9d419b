/*
 * Lets a thread wait for the host's file dialog while its messages keep flowing. WinFileDlg
 * registers a ticket, has the host show the dialog and dispatches messages until AnswerFileDialog
 * fills that ticket's entry and posts an empty message to the owner. The map of entries, under its
 * own lock, is what the two sides share.
 */
#include "platform/win/file_dialog.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/win/message_loop.h"
#include "platform/win/win_core.h"

namespace {

struct OpenDialog {
  HWND owner = nullptr;
  bool answered = false;
  bool chosen = false;
  std::string path;
};

std::mutex dialogsLock;
std::map<uint64_t, OpenDialog> dialogs;
uint64_t nextTicket = 0;

// Hands an answer out once: the entry is removed as it is copied.
bool Answered(uint64_t ticket, OpenDialog* answer) {
  std::lock_guard<std::mutex> guard(dialogsLock);
  auto found = dialogs.find(ticket);
  if (found == dialogs.end() || !found->second.answered) return false;
  *answer = found->second;
  dialogs.erase(found);
  return true;
}

}  // namespace

void AnswerFileDialog(uint64_t ticket, bool chosen, const std::string& path) {
  HWND owner = nullptr;
  {
    std::lock_guard<std::mutex> guard(dialogsLock);
    auto found = dialogs.find(ticket);
    // An answer for a ticket no longer waiting, or a second one, is dropped.
    if (found == dialogs.end() || found->second.answered) return;
    found->second.answered = true;
    found->second.chosen = chosen;
    found->second.path = path;
    owner = found->second.owner;
  }
  // The asker's loop waits for a message; an empty one ends its wait.
  WinPostMsg(owner, WM_NULL, 0, 0);
}

BOOL WinFileDlg(HWND owner, FILEDLG* dialog) {
  if (!dialog) return 0;
  // Preset so that each later exit except the successful one reports a cancel.
  dialog->result = DID_CANCEL;
  HostFileDialog shown;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    if (!FindWindow(owner)) return 0;
    if (!Core().host.load()) {
      SetLastError(WINERR_NO_HOST);
      return 0;
    }
  }
  {
    // Registered before the host is asked, so even an immediate answer finds its entry.
    std::lock_guard<std::mutex> guard(dialogsLock);
    shown.ticket = ++nextTicket;
    dialogs[shown.ticket] = OpenDialog{owner, false, false, ""};
  }
  shown.owner = owner;
  shown.title = dialog->title ? dialog->title : "";
  shown.filter = dialog->filter ? dialog->filter : "";
  {
    HostUse host;
    if (host) host->showFileDialog(shown);
  }
  OpenDialog answer;
  while (!Answered(shown.ticket, &answer)) {
    QMSG message;
    if (!WinGetMsg(nullptr, &message, nullptr, 0, 0)) {
      std::lock_guard<std::mutex> guard(dialogsLock);
      dialogs.erase(shown.ticket);
      if (message.message == WM_QUIT) WinPostMsg(nullptr, WM_QUIT, message.param1, message.param2);
      return 1;
    }
    WinDispatchMsg(nullptr, &message);
  }
  if (!answer.chosen) return 1;
  // The ending zero needs a byte too: 4095 characters fit into 4096 bytes, 4096 do not.
  if (answer.path.size() >= sizeof dialog->fullFile) return 0;
  std::memcpy(dialog->fullFile, answer.path.c_str(), answer.path.size() + 1);
  dialog->result = DID_OK;
  return 1;
}
