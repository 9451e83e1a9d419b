#include "scene/scene_list.h"

#include "scene/object_kind.h"

int32_t AddToScene(SceneList* list, VoxelObject* object, int32_t kind) {
  // Only one thread appends; readers take the count with an acquire load.
  const int32_t count = list->count.load(std::memory_order_relaxed);
  if (count >= SceneCapacity || object == nullptr) return 1;
  list->items[count] = object;
  list->kinds[count] = kind;
  if (IsKnownKind(kind)) object->kind = kind;
  list->count.store(count + 1, std::memory_order_release);
  return count + 1;
}
