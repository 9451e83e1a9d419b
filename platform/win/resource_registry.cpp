/*
 * Maps each module to its registered resource table and finds single records in it by id. The
 * typed look-ups share one template, FindById, which is told the array and its count through
 * member pointers. Tables are not copied, so the pointers handed out lead straight into the
 * registered data.
 */
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"

namespace {

// The mutex guards the map only, not the tables it points to; they are read after it is released
// and must not change meanwhile.
struct Registry {
  std::mutex mutex;
  std::map<HMODULE, const ResourceTable*> tables;
};

Registry& Resources() {
  // Created on first use and never destroyed, so look-ups still work while other static objects
  // are torn down at exit.
  static auto* registry = new Registry;
  return *registry;
}

const ResourceTable* TableOf(HMODULE module) {
  Registry& registry = Resources();
  std::lock_guard<std::mutex> guard(registry.mutex);
  auto found = registry.tables.find(module);
  return found == registry.tables.end() ? nullptr : found->second;
}

// The record with the id in one array of the module's table, named by its two members.
template <class Record>
const Record* FindById(HMODULE module, const Record* ResourceTable::*records,
                       size_t ResourceTable::*count, ULONG id) {
  const ResourceTable* table = TableOf(module);
  // An unknown module or an absent array ends the search at once. With duplicate ids the first
  // record wins.
  for (size_t i = 0; table && table->*records && i < table->*count; ++i) {
    if ((table->*records)[i].id == id) return &(table->*records)[i];
  }
  return nullptr;
}

}  // namespace

BOOL WinRegisterResources(HMODULE module, const ResourceTable* table) {
  if (!table) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  Registry& registry = Resources();
  std::lock_guard<std::mutex> guard(registry.mutex);
  // Records found earlier still point into the table that was replaced.
  registry.tables[module] = table;
  return 1;
}

const MenuTemplate* FindMenuTemplate(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::menus, &ResourceTable::menuCount, id);
}

const AcceleratorTableTemplate* FindAcceleratorTable(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::acceleratorTables, &ResourceTable::acceleratorTableCount,
                  id);
}

const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::dialogs, &ResourceTable::dialogCount, id);
}

const StringTemplate* FindStringTemplate(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::strings, &ResourceTable::stringCount, id);
}

const HelpTableTemplate* FindHelpTable(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::helpTables, &ResourceTable::helpTableCount, id);
}

const HelpSubtableTemplate* FindHelpSubtable(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::helpSubtables, &ResourceTable::helpSubtableCount, id);
}

const IconTemplate* FindIconTemplate(HMODULE module, ULONG id) {
  return FindById(module, &ResourceTable::icons, &ResourceTable::iconCount, id);
}

LONG WinLoadString(HAB, HMODULE module, ULONG id, LONG length, char* buffer) {
  if (length <= 0 || !buffer) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  const StringTemplate* string = FindStringTemplate(module, id);
  if (!string || !string->text) {
    // The buffer becomes an empty string, so a caller that ignores the result still reads valid
    // text.
    buffer[0] = '\0';
    SetLastError(WINERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  return CopyText(string->text, std::strlen(string->text), length, buffer);
}
