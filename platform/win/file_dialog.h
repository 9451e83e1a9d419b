// The native dialog that asks for a file to open.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "platform/win/dialogs.h"
#include "platform/win/win_types.h"

constexpr size_t CCHMAXPATH = 4096;

struct FILEDLG {
  const char* title = nullptr;   // the dialog's title; null: none
  const char* filter = nullptr;  // patterns separated by blanks ("*.vox *.img"); null: any file
  ULONG result = 0;              // DID_OK with fullFile filled, or DID_CANCEL
  char fullFile[CCHMAXPATH] = {};
};

// Shows the host's dialog for choosing a file to open, owned by owner, and waits for the
// answer like a modal loop (the thread's messages keep flowing); a WM_QUIT ends it cancelled
// and is posted again. Returns true once answered (look at result); false for an unknown
// owner, no host, or a path longer than fullFile holds (result is then DID_CANCEL).
[[nodiscard]] BOOL WinFileDlg(HWND owner, FILEDLG* dialog);

// The host's answer to the dialog of the ticket, as HostInput::fileDialogAnswered delivers it.
void AnswerFileDialog(uint64_t ticket, bool chosen, const std::string& path);
