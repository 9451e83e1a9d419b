#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::map<HMODULE, const ResourceTable*> tables;
};

Registry& Resources() {
  static auto* registry = new Registry;
  return *registry;
}

const ResourceTable* TableOf(HMODULE module) {
  Registry& registry = Resources();
  std::lock_guard<std::mutex> guard(registry.mutex);
  auto found = registry.tables.find(module);
  return found == registry.tables.end() ? nullptr : found->second;
}

template <class Record>
const Record* FindById(const Record* records, size_t count, ULONG id) {
  for (size_t i = 0; records && i < count; ++i) {
    if (records[i].id == id) return &records[i];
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
  registry.tables[module] = table;
  return 1;
}

const MenuTemplate* FindMenuTemplate(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->menus, table->menuCount, id) : nullptr;
}

const AcceleratorTableTemplate* FindAcceleratorTable(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->acceleratorTables, table->acceleratorTableCount, id) : nullptr;
}

const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->dialogs, table->dialogCount, id) : nullptr;
}

const StringTemplate* FindStringTemplate(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->strings, table->stringCount, id) : nullptr;
}

const HelpTableTemplate* FindHelpTable(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->helpTables, table->helpTableCount, id) : nullptr;
}

const HelpSubtableTemplate* FindHelpSubtable(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->helpSubtables, table->helpSubtableCount, id) : nullptr;
}

const IconTemplate* FindIconTemplate(HMODULE module, ULONG id) {
  const ResourceTable* table = TableOf(module);
  return table ? FindById(table->icons, table->iconCount, id) : nullptr;
}

LONG WinLoadString(HAB, HMODULE module, ULONG id, LONG length, char* buffer) {
  if (length <= 0 || !buffer) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  const StringTemplate* string = FindStringTemplate(module, id);
  if (!string || !string->text) {
    SetLastError(WINERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  const size_t copied = std::min(std::strlen(string->text), static_cast<size_t>(length - 1));
  std::memcpy(buffer, string->text, copied);
  buffer[copied] = '\0';
  return static_cast<LONG>(copied);
}
