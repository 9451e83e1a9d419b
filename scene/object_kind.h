// The kinds of scene-list entries. The list keeps any int32 kind it is given; these are the
// ones the render pass knows, so the enum converts to and from the list's int32 entries.
#pragma once

#include <cstdint>

enum ObjectKind : int32_t {
  // Plain scene objects: shaded with their own table, never projected. Kind 0 is drawn as
  // kind 1 is; a record of the base scene-object part alone has kind 1.
  KindPlainZero = 0,
  KindPlain = 1,
  // A voxel object: projected and drawn by the render pass.
  KindVoxel = 2,
};

// True for the kinds an object's own kind member takes from the list (see AddToScene).
constexpr bool IsKnownKind(int32_t kind) { return kind >= KindPlainZero && kind <= KindVoxel; }
