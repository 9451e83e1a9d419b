#include "app/file_menu.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/model_loading.h"
#include "app/program_windows.h"
#include "app/recent_files.h"
#include "platform/win/win.h"
#include "shell/messages.h"

namespace {

struct FileMenuState {
  std::string settingsName;  // empty: the list is not kept in a file
  std::vector<std::string> recent;
};

FileMenuState& State() {
  static FileMenuState state;
  return state;
}

// The items of the recent files, with a mnemonic digit; those without a file left out.
void ShowRecentFiles() {
  HWND menu = TheProgram.frame ? WinWindowFromID(TheProgram.frame, FID_MENU) : nullptr;
  if (!menu) return;
  const std::vector<std::string>& recent = State().recent;
  for (size_t i = 0; i < RecentFileCount; ++i) {
    const ULONG id = CommandRecentFirst + static_cast<ULONG>(i);
    if (i >= recent.size()) {
      WinSetMenuItemText(menu, id, nullptr);
      continue;
    }
    // A tilde would mark a mnemonic: it shows as a tilde-like dash instead.
    std::string path = recent[i];
    for (char& c : path) {
      if (c == '~') c = '-';
    }
    std::string text = "~";
    text += std::to_string(i + 1);
    text += ' ';
    text += path;
    WinSetMenuItemText(menu, id, text.c_str());
  }
}

void Open(const std::string& path) {
  if (!path.empty()) RequestModel(path);
}

}  // namespace

void StartModelSession(const char* programPath, bool settings, const std::string& modelFile) {
  FileMenuState& state = State();
  state.settingsName = settings ? RecentFilesName(programPath) : std::string();
  state.recent = settings ? LoadRecentFiles(state.settingsName) : std::vector<std::string>{};
  SetStartupModel(modelFile);
}

bool FileMenuCommand(HWND window, ULONG command) {
  if (command == CommandOpenModel) {
    FILEDLG dialog;
    dialog.title = "Open a voxel model";
    dialog.filter = "*.vox *.img";
    HWND owner = TheProgram.frame ? TheProgram.frame : window;
    if (WinFileDlg(owner, &dialog) && dialog.result == DID_OK) Open(dialog.fullFile);
    return true;
  }
  if (command == CommandShowClock) {
    RequestClock();
    return true;
  }
  if (command >= CommandRecentFirst && command < CommandRecentFirst + RecentFileCount) {
    const size_t index = command - CommandRecentFirst;
    if (index < State().recent.size()) Open(State().recent[index]);
    return true;
  }
  return false;
}

void OpenDroppedFile(MPARAM ticket) {
  char path[CCHMAXPATH];
  if (WinQueryDroppedFile(ticket, sizeof path, path) > 0) Open(path);
}

void TakeModelOutcomes(HWND window) {
  FileMenuState& state = State();
  ModelLoadOutcome outcome;
  bool changed = false;
  while (TakeModelLoadOutcome(&outcome)) {
    if (outcome.shown && !outcome.path.empty()) {
      // Kept whole, so that the list still finds the file from another working directory.
      std::error_code failed;
      const std::filesystem::path whole = std::filesystem::absolute(outcome.path, failed);
      AddRecentFile(state.recent, failed ? outcome.path : whole.lexically_normal().string());
      changed = true;
    } else if (!outcome.shown && !outcome.reason.empty()) {
      WinMessageBox(HWND_DESKTOP, TheProgram.frame ? TheProgram.frame : window,
                    outcome.reason.c_str(), Caption, 0, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  // A list that cannot be written stays in memory and is written whole with the next change;
  // as with the settings, the failure is not shown.
  if (changed && !state.settingsName.empty()) {
    static_cast<void>(SaveRecentFiles(state.settingsName, state.recent));
  }
  ShowRecentFiles();
}
