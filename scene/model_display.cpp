#include "scene/model_display.h"

#include <atomic>
#include <mutex>

#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "scene/object_kind.h"

namespace {

std::atomic<bool> modelShown{false};

// The clock's list and pivot as they were when the first model came.
struct SavedScene {
  int32_t count = 0;
  VoxelObject* items[SceneCapacity] = {};
  int32_t kinds[SceneCapacity] = {};
  Vec3 pivot{0.0f, 0.0f, 0.0f};
} clockScene;

// Entries are written while the count says 0 and published by the count (release).
void FillList(int32_t count, VoxelObject* const* items, const int32_t* kinds) {
  SceneList& list = TheViewState.scene;
  list.count.store(0, std::memory_order_release);
  for (int32_t i = 0; i < count; ++i) {
    list.items[i] = items[i];
    list.kinds[i] = kinds[i];
    if (IsKnownKind(kinds[i])) items[i]->kind = kinds[i];
  }
  list.count.store(count, std::memory_order_release);
}

}  // namespace

bool ModelSceneShown() { return modelShown.load(std::memory_order_acquire); }

void ShowModelScene(ModelScene& scene) {
  SceneList& list = TheViewState.scene;
  if (!modelShown.load(std::memory_order_relaxed)) {
    clockScene.count = list.count.load(std::memory_order_acquire);
    for (int32_t i = 0; i < clockScene.count; ++i) {
      clockScene.items[i] = list.items[i];
      clockScene.kinds[i] = list.kinds[i];
    }
    std::lock_guard<std::mutex> guard(ViewLock());
    clockScene.pivot = TheViewState.pivot;
  }
  // The colours take the ids from 0 on, which the clock's objects may hold: their own tables
  // come back with ShowClockScene.
  for (int32_t c = 0; c < scene.colours.count; ++c) {
    ObjectShadeTables[scene.colours.ids[c]] = scene.colours.tables[c];
  }
  int32_t kinds[SceneCapacity];
  for (int32_t i = 0; i < scene.pieceCount; ++i) kinds[i] = KindVoxel;
  FillList(scene.pieceCount, scene.pieces, kinds);
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    TheViewState.pivot = scene.centre;
  }
  modelShown.store(true, std::memory_order_release);
}

void ShowClockScene() {
  if (!modelShown.load(std::memory_order_relaxed)) return;
  FillList(clockScene.count, clockScene.items, clockScene.kinds);
  for (int32_t i = 0; i < clockScene.count; ++i) {
    VoxelObject* object = clockScene.items[i];
    if (object->id >= 0 && object->id < 255) ObjectShadeTables[object->id] = object->shadeTable;
  }
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    TheViewState.pivot = clockScene.pivot;
  }
  modelShown.store(false, std::memory_order_release);
}
