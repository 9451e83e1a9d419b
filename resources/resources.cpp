/*
 * Gathers the separately defined resource arrays and their counts into one table, which is handed
 * out by reference and registered with the window services.
 */
#include "resources/resources.h"

#include "resources/resource_data.h"

const ResourceTable& ProgramResources() {
  // Built on the first call and kept until the program ends, so references and pointers to it stay
  // valid after return.
  static const ResourceTable table{
      .menus = ProgramMenus,
      .menuCount = ProgramMenuCount,
      .acceleratorTables = ProgramAcceleratorTables,
      .acceleratorTableCount = ProgramAcceleratorTableCount,
      .dialogs = ProgramDialogs,
      .dialogCount = ProgramDialogCount,
      .strings = ProgramStrings,
      .stringCount = ProgramStringCount,
      .helpTables = ProgramHelpTables,
      .helpTableCount = ProgramHelpTableCount,
      .helpSubtables = ProgramHelpSubtables,
      .helpSubtableCount = ProgramHelpSubtableCount,
      .icons = ProgramIcons,
      .iconCount = ProgramIconCount,
  };
  return table;
}

BOOL RegisterResources() { return WinRegisterResources(0, &ProgramResources()); }
