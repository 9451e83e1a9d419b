/*
 * Creates, releases and moves voxel objects, along with the shade-table registry and live count
 * they share. The constructor takes a number from the count, then allocates and registers a shade
 * table and makes two arrays of empty slices. The destructor and a releasing move share one
 * release step, which relies on sizeZ still being the count the arrays were made with.
 */
#include "scene/voxel_object.h"

#include <cstdlib>
#include <new>

#include "geom/normal_directions.h"

std::atomic<int32_t> VoxelObjectCount{0};
ShadeTable* ObjectShadeTables[256] = {};

namespace {

constexpr int32_t FirstDirectionBands = 64;
constexpr int32_t BackgroundId = 255;

VoxelSlice* AllocateSlices(int32_t count) {
  if (count <= 0) return nullptr;
  // calloc gives every record count 0 and a null list.
  return static_cast<VoxelSlice*>(std::calloc(static_cast<size_t>(count), sizeof(VoxelSlice)));
}

void ReleaseSlices(VoxelSlice* slices, int32_t count) {
  if (slices == nullptr) return;
  for (int32_t i = 0; i < count; ++i) std::free(slices[i].voxels);
  std::free(slices);
}

// Releases everything the object owns and drops its registration, without touching the count.
void ReleaseMembers(VoxelObject& object) {
  ReleaseSlices(object.fullSlices, object.sizeZ);
  ReleaseSlices(object.quarterSlices, object.sizeZ);
  object.fullSlices = nullptr;
  object.quarterSlices = nullptr;
  // The entry is cleared only while it still points to this object's table: if a later object was
  // made with the same id, the entry is that object's and must stay.
  if (object.shadeTable != nullptr && object.id >= 0 && object.id < BackgroundId &&
      ObjectShadeTables[object.id] == object.shadeTable)
    ObjectShadeTables[object.id] = nullptr;
  std::free(object.shadeTable);
  object.shadeTable = nullptr;
}

}  // namespace

VoxelObject::VoxelObject(int32_t id, int32_t colour, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  // One step, so that two objects made at once never take the same id.
  const int32_t number = VoxelObjectCount.fetch_add(1);
  // With 3 objects counted, id 0 becomes 3; an explicit 7 is kept, but the count rises to 4 either
  // way.
  this->id = id != 0 ? id : number;
  kind = KindVoxel;
  this->colour = colour;
  centre = Vec3{0.0f, 0.0f, 0.0f};
  boundsMin = centre;
  boundsMax = centre;
  spareVector = centre;
  model = MatIdentity();
  objectToView = MatIdentity();
  // Must come before the malloc, whose size is taken from DirectionCount().
  if (DirectionCount() == 0) BuildDirectionTable(FirstDirectionBands);
  // Not cleared: the render pass fills it before its first use.
  shadeTable = static_cast<ShadeTable*>(std::malloc(static_cast<size_t>(DirectionCount()) * sizeof(ShadeTable)));
  if (this->id >= 0 && this->id < BackgroundId) ObjectShadeTables[this->id] = shadeTable;
  this->sizeX = sizeX;
  this->sizeY = sizeY;
  this->sizeZ = sizeZ;
  fullSlices = AllocateSlices(sizeZ);
  quarterSlices = AllocateSlices(sizeZ);
  spareInt = 0;
  quarterStep = 4.0f;
  voxelColours = nullptr;
}

VoxelObject::~VoxelObject() {
  ReleaseMembers(*this);
  --VoxelObjectCount;
}

void MoveVoxelObject(VoxelObject& target, VoxelObject* source, bool releaseHeld) {
  // Done before the copy, while target still holds its own pointers and sizeZ.
  if (releaseHeld) ReleaseMembers(target);
  // The registry needs no update: its entry points to the shade table, which stays where it is,
  // not to the object.
  static_cast<SceneObject&>(target) = static_cast<const SceneObject&>(*source);
  target.sizeX = source->sizeX;
  target.sizeY = source->sizeY;
  target.sizeZ = source->sizeZ;
  target.fullSlices = source->fullSlices;
  target.quarterSlices = source->quarterSlices;
  target.spareInt = source->spareInt;
  target.quarterStep = source->quarterStep;
  target.voxelColours = source->voxelColours;
  ::operator delete(static_cast<void*>(source));
}
