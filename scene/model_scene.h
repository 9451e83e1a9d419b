// A person's model made into voxel objects that the renderer draws: pieces that fit the
// projection's tables, whose surface voxels carry the ids of their colours, and one shade
// table per colour in use.
#pragma once

#include <cstdint>
#include <string>

#include "geom/vector.h"
#include "scene/voxel_model.h"
#include "scene/voxel_object.h"

// A piece holds at most this many model columns and rows (a multiple of 4, so that the quarter
// level's lattice runs on across pieces), with a border of ModelPieceBorder columns and rows
// on the low side and enough on the high side for the quarter level to reach the last ones,
// so that it stays within the projection's 1024-entry tables. A 2048-a-side model makes 3 x 3
// pieces.
constexpr int32_t ModelPieceSide = 1012;
constexpr int32_t ModelPieceBorder = 4;
// The columns (or rows) of a piece that holds owned model columns: the border, the columns, and
// room for the quarter level's last sample with a column beyond it.
constexpr int32_t ModelPieceExtent(int32_t owned) { return 4 * ((owned - 1) / 4 + 3); }
static_assert(ModelPieceExtent(ModelPieceSide) <= 1024);
constexpr int32_t MaxModelPieces = 9;

struct ModelScene {
  VoxelObject* pieces[MaxModelPieces] = {};  // made with new; owned
  int32_t pieceCount = 0;
  // Colour c of the model takes id colours.ids[c] == c; the tables are owned.
  VoxelColours colours;
  // In scene coordinates (the model's x, its z up, its y away from the viewer): the middle of
  // the model's box, which views turn about, and the box's largest side in voxels.
  Vec3 centre{0.0f, 0.0f, 0.0f};
  float extent = 0.0f;
  int64_t surfaceVoxels = 0;  // at the full level, over all pieces
};

// Reports the share of the build done, 0..100; may be null.
using ModelBuildProgress = void (*)(void* context, int32_t percent);

// Builds the pieces and colour tables of the model. Normals come from the model's whole solid
// (smoothed as the clock's volumes are), whatever the colours of the neighbours. Returns true
// with scene filled; false, with scene left empty and reason set to one sentence, for a model
// without voxels, with a voxel outside its box or an index outside 1..255, a box larger than
// ModelMaxSide, or when memory runs out. The objects take automatic ids and register their own
// shade tables; ShowModelScene registers the colours'.
[[nodiscard]] bool BuildModelScene(const VoxelModel& model, ModelScene* scene, std::string* reason,
                                   ModelBuildProgress progress = nullptr, void* context = nullptr);

// Releases the pieces and the colour tables (and drops the registrations that still point to
// them); scene is empty afterwards.
void ReleaseModelScene(ModelScene* scene);
