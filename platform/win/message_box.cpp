#include "platform/win/message_box.h"

#include "platform/win/message_loop.h"
#include "platform/win/win_core.h"

namespace {

// Under the lock: the box's answer once it has one.
bool AnswerLocked(uint64_t ticket, ULONG* answer) {
  auto found = Core().boxes.find(ticket);
  if (found == Core().boxes.end() || !found->second.answered) return false;
  *answer = found->second.answer;
  Core().boxes.erase(found);
  return true;
}

// Runs the thread's messages until the box is answered, as a modal loop does: posted
// messages, timers and paints are dispatched, sends are served. A WM_QUIT ends the box
// unanswered (MBID_ERROR) and is posted again for the caller's loop.
ULONG WaitForAnswer(uint64_t ticket) {
  WinCore& core = Core();
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(core.lock);
      ULONG answer = 0;
      if (AnswerLocked(ticket, &answer)) return answer;
      if (!CurrentQueue()) {
        // Nothing can reach a thread without a queue; it only waits.
        core.queuelessWakeUp.wait(guard, [&] { return AnswerLocked(ticket, &answer); });
        return answer;
      }
    }
    QMSG message;
    if (!WinGetMsg(nullptr, &message, nullptr, 0, 0)) {
      {
        std::lock_guard<std::mutex> guard(core.lock);
        core.boxes.erase(ticket);
      }
      if (HostUse host; host) host->closeMessageBox(ticket);
      if (message.message == WM_QUIT) WinPostMsg(nullptr, WM_QUIT, message.param1, message.param2);
      return MBID_ERROR;
    }
    WinDispatchMsg(nullptr, &message);
  }
}

}  // namespace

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
    if (!Core().host.load()) {
      SetLastError(WINERR_NO_HOST);
      return MBID_ERROR;
    }
    box.ticket = ++Core().nextBoxTicket;
    Core().boxes[box.ticket] = OpenMessageBox{CurrentQueue(), false, 0};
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
  {
    HostUse host;
    if (host) host->showMessageBox(box);
  }
  return WaitForAnswer(box.ticket);
}

void AnswerMessageBox(uint64_t ticket, ULONG answer) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  auto found = core.boxes.find(ticket);
  if (found == core.boxes.end() || found->second.answered) return;
  found->second.answered = true;
  found->second.answer = answer;
  // The asker's loop waits for a message; an empty one ends its wait.
  MessageQueueRecord* asker = found->second.asker;
  if (asker && core.queues.count(asker)) PostLocked(asker, QMSG{});
  core.queuelessWakeUp.notify_all();
}

BOOL WinAlarm(HWND, ULONG kind) {
  if (kind != WA_WARNING && kind != WA_NOTE && kind != WA_ERROR) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  if (HostUse host; host) host->alarm(kind);
  return 1;
}
