#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "geom/normal_directions.h"
#include "scene/model_planes.h"
#include "scene/model_scene.h"
#include "scene/object_build.h"

namespace {

constexpr int32_t PiecesAcross = (ModelMaxSide + ModelPieceSide - 1) / ModelPieceSide;
static_assert(PiecesAcross * PiecesAcross <= MaxModelPieces);

bool Fail(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return false;
}

// The colour ids in order of colour index, the first colour in use taking id 0.
bool AssignColours(const VoxelModel& model, const bool used[256], ModelScene* scene,
                   uint8_t ids[256]) {
  const size_t entries = static_cast<size_t>(DirectionCount());
  for (int32_t index = 1; index < 256; ++index) {
    if (!used[index]) continue;
    const int32_t c = scene->colours.count++;
    ids[index] = static_cast<uint8_t>(c);
    scene->colours.ids[c] = c;
    scene->colours.colours[c] = static_cast<int32_t>(model.palette[index] & 0xFFFFFFu);
    // Filled by the first render pass with the model shown, before anything reads it.
    scene->colours.tables[c] = static_cast<ShadeTable*>(std::calloc(entries, sizeof(ShadeTable)));
    if (!scene->colours.tables[c]) return false;
  }
  return true;
}

// The scene transform of a piece whose local (border, border, 1) is model (x0, y0, 0) relative
// to the box: the model's x stays x, its z goes up the screen and its y away from the viewer.
Mat4 PieceTransform(const ModelPieceBox& box) {
  Mat4 m = MatIdentity();
  m.m[1][1] = 0.0;
  m.m[1][2] = -1.0;
  m.m[2][1] = 1.0;
  m.m[2][2] = 0.0;
  m.m[3][0] = box.x0 - double{ModelPieceBorder};
  m.m[3][1] = -1.0;
  m.m[3][2] = -(box.y0 - double{ModelPieceBorder});
  return m;
}

}  // namespace

namespace {

// Which colours the grid's cells within the model's box hold; false when they hold none.
bool ColoursInGrid(const VoxelModel& model, bool used[256]) {
  const ModelGrid& grid = model.grid;
  const int64_t width = int64_t{model.maxX} - model.minX + 1;
  bool any = false;
  for (int64_t z = model.minZ; z <= model.maxZ; ++z)
    for (int64_t y = model.minY; y <= model.maxY; ++y) {
      const uint8_t* row = grid.cells.get() +
                           ((z - grid.min[2]) * grid.size[1] + (y - grid.min[1])) * int64_t{grid.size[0]} +
                           (model.minX - grid.min[0]);
      int64_t x = 0;
      // Colours come in runs along a row: eight cells of one colour are one look.
      for (; x + 8 <= width; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, row + x, 8);
        if (eight == uint64_t{row[x]} * 0x0101010101010101u) {
          used[row[x]] = true;
          continue;
        }
        for (int64_t i = x; i < x + 8; ++i) used[row[i]] = true;
      }
      for (; x < width; ++x) used[row[x]] = true;
    }
  used[0] = false;
  for (int32_t index = 1; index < 256; ++index) any = any || used[index];
  return any;
}

bool GridHoldsBox(const VoxelModel& model) {
  const ModelGrid& grid = model.grid;
  const int32_t low[3] = {model.minX, model.minY, model.minZ}, high[3] = {model.maxX, model.maxY, model.maxZ};
  for (int axis = 0; axis < 3; ++axis) {
    if (grid.size[axis] < 1 || low[axis] < grid.min[axis] ||
        int64_t{high[axis]} >= int64_t{grid.min[axis]} + grid.size[axis])
      return false;
  }
  return true;
}

bool BuildModelSceneOrThrow(const VoxelModel& model, ModelScene* scene, std::string* reason,
                            ModelBuildProgress progress, void* context) {
  const bool dense = model.grid.cells != nullptr;
  if (!dense && model.voxels.empty()) return Fail(reason, "the model has no voxels");
  if (dense && !model.voxels.empty()) return Fail(reason, "the model gives its voxels both as a list and as a grid");
  const int64_t width = int64_t{model.maxX} - model.minX + 1;
  const int64_t height = int64_t{model.maxY} - model.minY + 1;
  const int64_t depth = int64_t{model.maxZ} - model.minZ + 1;
  if (width < 1 || height < 1 || depth < 1 || width > ModelMaxSide || height > ModelMaxSide ||
      depth > ModelMaxSide) {
    return Fail(reason, "the model's box is larger than 2048 voxels a side");
  }
  if (dense && !GridHoldsBox(model)) return Fail(reason, "the model's box does not lie within its grid");
  // One look at every voxel of a list: that it lies in the box and has a colour, which colours
  // are in use, how many voxels each plane holds, and whether they already come plane by plane
  // (as the readers give them), in which case they need no sorting. A grid needs only its
  // colours.
  std::vector<int64_t> planeStart(static_cast<size_t>(depth) + 1, 0);
  bool used[256] = {};
  bool inPlaneOrder = true;
  if (dense && !ColoursInGrid(model, used)) return Fail(reason, "the model has no voxels");
  int32_t lastZ = model.minZ;
  for (const ModelVoxel& v : model.voxels) {
    if (v.x < model.minX || v.x > model.maxX || v.y < model.minY || v.y > model.maxY ||
        v.z < model.minZ || v.z > model.maxZ || v.colourIndex == 0) {
      return Fail(reason, "a voxel lies outside the model's box or has no colour");
    }
    used[v.colourIndex] = true;
    ++planeStart[static_cast<size_t>(v.z - model.minZ) + 1];
    inPlaneOrder = inPlaneOrder && v.z >= lastZ;
    lastZ = v.z;
  }
  for (size_t z = 1; z < planeStart.size(); ++z) planeStart[z] += planeStart[z - 1];
  if (DirectionCount() == 0) BuildDirectionTable(64);

  uint8_t ids[256] = {};
  if (!AssignColours(model, used, scene, ids)) {
    ReleaseModelScene(scene);
    return Fail(reason, "there is not enough memory for the model");
  }

  // Otherwise the voxels by plane, by a counting sort of their indices.
  std::vector<uint32_t> order;
  if (!inPlaneOrder) {
    order.resize(model.voxels.size());
    std::vector<int64_t> next(planeStart.begin(), planeStart.end() - 1);
    for (size_t i = 0; i < model.voxels.size(); ++i) {
      order[static_cast<size_t>(next[static_cast<size_t>(model.voxels[i].z - model.minZ)]++)] =
          static_cast<uint32_t>(i);
    }
  }
  const ModelPlaneIndex index{model.voxels.data(), inPlaneOrder ? nullptr : order.data(),
                              planeStart.data(),   dense ? &model.grid : nullptr,
                              model.minX,          model.minY,
                              model.minZ,          model.maxX,
                              model.maxY,          static_cast<int32_t>(depth),
                              ids};

  NormalIndexCache normals{};
  if (!StartNormalIndexCache(normals)) {
    ReleaseModelScene(scene);
    return Fail(reason, "there is not enough memory for the model");
  }
  const int32_t across = static_cast<int32_t>((width + ModelPieceSide - 1) / ModelPieceSide);
  const int32_t up = static_cast<int32_t>((height + ModelPieceSide - 1) / ModelPieceSide);
  bool built = true;
  for (int32_t py = 0; py < up && built; ++py) {
    for (int32_t px = 0; px < across && built; ++px) {
      const ModelPieceBox box{px * ModelPieceSide, py * ModelPieceSide,
                              static_cast<int32_t>(std::min<int64_t>(ModelPieceSide, width - px * ModelPieceSide)),
                              static_cast<int32_t>(std::min<int64_t>(ModelPieceSide, height - py * ModelPieceSide))};
      auto* piece = new (std::nothrow)
          VoxelObject(0, scene->colours.colours[0], ModelPieceExtent(box.ownedX),
                      ModelPieceExtent(box.ownedY), static_cast<int32_t>(depth) + 2);
      if (!piece) {
        built = false;
        break;
      }
      scene->pieces[scene->pieceCount++] = piece;
      built = piece->fullSlices && piece->quarterSlices && piece->shadeTable &&
              SweepModelPiece(index, box, *piece, normals);
      if (!built) break;
      piece->voxelColours = &scene->colours;
      piece->model = PieceTransform(box);
      SetObjectBounds(*piece);
      for (int32_t k = 0; k < piece->sizeZ; ++k) scene->surfaceVoxels += piece->fullSlices[k].count;
      if (progress) progress(context, (py * across + px + 1) * 100 / (across * up));
    }
  }
  EndNormalIndexCache(normals);
  if (!built) {
    ReleaseModelScene(scene);
    return Fail(reason, "there is not enough memory for the model");
  }
  // The box's middle, in scene coordinates.
  scene->centre = Vec3{static_cast<float>((width - 1) * 0.5), static_cast<float>((depth - 1) * 0.5),
                       static_cast<float>(-(height - 1) * 0.5)};
  scene->extent = static_cast<float>(std::max({width, height, depth}));
  return true;
}

}  // namespace

bool BuildModelScene(const VoxelModel& model, ModelScene* scene, std::string* reason,
                     ModelBuildProgress progress, void* context) {
  *scene = ModelScene{};
  // The build's working lists are standard containers: running out of memory for one of them
  // is the same refusal as for the pieces themselves.
  try {
    return BuildModelSceneOrThrow(model, scene, reason, progress, context);
  } catch (const std::bad_alloc&) {
    ReleaseModelScene(scene);
    return Fail(reason, "there is not enough memory for the model");
  }
}

void ReleaseModelScene(ModelScene* scene) {
  for (int32_t i = 0; i < scene->pieceCount; ++i) delete scene->pieces[i];
  for (int32_t c = 0; c < scene->colours.count; ++c) {
    for (ShadeTable*& entry : ObjectShadeTables) {
      if (entry == scene->colours.tables[c]) entry = nullptr;
    }
    std::free(scene->colours.tables[c]);
  }
  *scene = ModelScene{};
}
