// The plane-by-plane sweep that lists one model piece's surface voxels at both levels, with
// normals from the smoothed solid of the whole model and the colour id of each voxel.
#pragma once

#include <cstdint>

#include "scene/normal_index_cache.h"
#include "scene/voxel_model.h"
#include "scene/voxel_object.h"

// The model's voxels by plane. From a list: those of plane z (relative to the box's minimum)
// are voxels[order[planeStart[z]] .. order[planeStart[z + 1] - 1]], or without an order (voxels
// that come plane by plane) voxels[planeStart[z] .. planeStart[z + 1] - 1]. From a grid (not
// null; the list is then unused): its cells within the model's box, which the grid holds.
struct ModelPlaneIndex {
  const ModelVoxel* voxels;
  const uint32_t* order;      // null: the voxels come plane by plane
  const int64_t* planeStart;  // depth + 1 entries
  const ModelGrid* grid;      // null: the voxels come from the list
  int32_t minX, minY, minZ;   // the model box's minimum
  int32_t maxX, maxY;         // and its maximum (inclusive) across the planes
  int32_t depth;              // planes of the model box
  const uint8_t* colourIds;   // colour index -> id carried in the voxels' spare member
};

// The model columns x0 .. x0 + ownedX - 1 and rows y0 .. y0 + ownedY - 1 (relative to the
// box's minimum) that a piece lists. Its object has ModelPieceBorder columns and rows and one
// plane before them, and room after them: local (border, border, 1) is model (x0, y0, 0).
struct ModelPieceBox {
  int32_t x0, y0;
  int32_t ownedX, ownedY;
};

// Fills the object's slices (it has ModelPieceExtent(ownedX) columns, ModelPieceExtent(ownedY)
// rows and depth + 2 planes)
// at both levels. Returns false when memory runs out; the lists made so far stay.
bool SweepModelPiece(const ModelPlaneIndex& index, const ModelPieceBox& box, VoxelObject& object,
                     NormalIndexCache& normals);
