/*
 * Keeps help instances as windows whose record holds the panels read from the libraries, the help
 * table and the associated frame. Creation reads everything before it takes Core().lock, so a
 * failure leaves no window behind. A help message later picks a panel, either by its id or through
 * the table entry for the associated frame, and hands a copy to the host after the lock is
 * released.
 */
#include "platform/win/help.h"

#include <cstring>
#include <sstream>

#include "platform/win/help_library.h"
#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

namespace {

bool ReadLibraries(const char* names, std::vector<HostHelpPanel>* panels) {
  if (!names) return false;
  // A name that holds blanks, such as the full path of an installed copy's library, is one
  // name when it names a library; otherwise the blanks separate names.
  if (std::strchr(names, ' ') && ReadHelpLibrary(names, panels)) return true;
  // Each name is tried even after one has succeeded, and names that cannot be read are passed
  // over. One readable library is enough for true; an empty list gives false.
  std::istringstream list(names);
  std::string name;
  bool any = false;
  while (list >> name) any = ReadHelpLibrary(name, panels) || any;
  return any;
}

// The panel the message asks for (under the lock); false when there is none.
bool PanelFor(const WindowRecord& help, ULONG message, MPARAM param1, HostHelpPanel* panel) {
  const HelpInstanceData& data = *help.help;
  // 0 stands for no panel, so a search that ends with it finds nothing.
  ULONG wanted = 0;
  if (message == HM_HELP_INDEX) {
    panel->title = "Index";
    for (const HostHelpPanel& each : data.panels) {
      panel->text += std::to_string(each.panelId) + " " + each.title + "\n";
    }
    return true;
  }
  if (message == HM_DISPLAY_HELP) {
    wanted = static_cast<ULONG>(param1);
    // Asking for panel 0 means the first panel of the first library read.
    if (wanted == 0 && !data.panels.empty()) wanted = data.panels.front().panelId;
  } else if (data.associated && data.table) {
    // The table is searched by the id of the associated frame. The loop runs to the end, so the
    // last entry for an id counts.
    for (size_t i = 0; i < data.table->count; ++i) {
      const HelpTableEntry& entry = data.table->entries[i];
      if (entry.windowId != data.associated->id) continue;
      wanted = message == HM_EXT_HELP ? entry.extendedHelpPanel : entry.keysHelpPanel;
    }
  }
  // When two panels share an id, the first one read is shown.
  for (const HostHelpPanel& each : data.panels) {
    if (each.panelId == wanted && wanted != 0) {
      *panel = each;
      return true;
    }
  }
  return false;
}

}  // namespace

HWND WinCreateHelpInstance(HAB, HELPINIT* init) {
  if (!init) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return nullptr;
  }
  // The table must be given as a resource id: HelpTableResource(5) is 0xFFFF0005, whose high word
  // passes this test and whose low word, 5, is looked up below.
  if (init->size == 0 || (init->helpTable >> 16) != 0xFFFF) {
    init->returnCode = HMERR_INVALID_INIT;
    return nullptr;
  }
  const HelpTableTemplate* table = FindHelpTable(init->helpTableModule, init->helpTable & 0xFFFF);
  if (!table) {
    init->returnCode = HMERR_HELP_TABLE_NOT_FOUND;
    return nullptr;
  }
  auto data = std::make_unique<HelpInstanceData>();
  if (!ReadLibraries(init->libraryNames, &data->panels)) {
    init->returnCode = HMERR_LIBRARY_NOT_FOUND;
    SetLastError(WINERR_HELP_LIBRARY_NOT_FOUND);
    return nullptr;
  }
  data->windowTitle = init->helpWindowTitle ? init->helpWindowTitle : "";
  data->table = table;
  std::lock_guard<std::mutex> guard(Core().lock);
  if (!CurrentQueue()) {
    SetLastError(WINERR_NO_MESSAGE_QUEUE);
    init->returnCode = HMERR_INVALID_INIT;
    return nullptr;
  }
  WindowRecord* record = NewWindowLocked(WindowKind::helpInstance, nullptr, nullptr);
  record->className = "#help";
  record->procedure = HelpInstanceProc;
  // The title must be copied before the next line moves data away.
  record->text = data->windowTitle;
  record->help = std::move(data);
  init->returnCode = HMERR_NONE;
  return record;
}

BOOL WinAssociateHelpInstance(HWND help, HWND frame) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* frameRecord = FindWindow(frame);
  if (!frameRecord) return 0;
  if (!help) {
    // Without an instance, every instance tied to this frame lets go of it. The call succeeds even
    // if there was none.
    for (WindowRecord* each : Core().windows) {
      if (each->help && each->help->associated == frameRecord) each->help->associated = nullptr;
    }
    return 1;
  }
  WindowRecord* record = FindWindow(help);
  if (!record || !record->help) {
    SetLastError(WINERR_INVALID_WINDOW);
    return 0;
  }
  record->help->associated = frameRecord;
  return 1;
}

// The check has its own block so that the lock is free again when WinDestroyWindow runs.
BOOL WinDestroyHelpInstance(HWND help) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(help);
    if (!record || !record->help) {
      SetLastError(WINERR_INVALID_WINDOW);
      return 0;
    }
  }
  return WinDestroyWindow(help);
}

MRESULT HelpInstanceProc(HWND window, ULONG message, MPARAM param1, MPARAM) {
  if (message != HM_HELP_INDEX && message != HM_EXT_HELP && message != HM_DISPLAY_HELP &&
      message != HM_KEYS_HELP) {
    return 0;
  }
  HostHelpPanel panel;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    // 1 tells the sender that no panel was found. 0 is returned for a panel passed on, and also
    // when no host is there to show it.
    if (!record || !record->help || !PanelFor(*record, message, param1, &panel)) return 1;
    panel.windowTitle = record->help->windowTitle;
  }
  if (HostUse host; host) host->showHelp(panel);
  return 0;
}
