// A small writer of .vox files (version 150 or 200): the files that tests, benchmarks and fuzz
// seeds are made of. A scene holds models, an optional scene graph, layers and a palette; the
// pieces below it (chunks, strings, dictionaries) make files that a scene cannot describe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/vox_file.h"
#include "scene/vox_rotation.h"

using VoxDict = std::vector<std::pair<std::string, std::string>>;

struct VoxWriterVoxel {
  uint8_t x, y, z;
  uint8_t colourIndex;  // 1..255; 0 is written as it is
};

struct VoxWriterModel {
  std::array<int32_t, 3> size{1, 1, 1};  // written as they are, valid or not
  std::vector<VoxWriterVoxel> voxels;
};

struct VoxWriterNode {
  VoxNodeKind kind = VN_TRANSFORM;
  int32_t id = -1;     // -1: the node's index in the scene's nodes
  VoxDict attributes;  // any kind; {"_hidden", "1"} hides the node
  // nTRN: the attributes of each frame ("_r", "_t"); the first is frame 0.
  int32_t child = -1;
  int32_t layer = -1;
  std::vector<VoxDict> frames;
  // nGRP
  std::vector<int32_t> children;
  // nSHP: one entry per model; the first is frame 0's.
  std::vector<int32_t> models;
};

struct VoxWriterScene {
  int32_t version = 150;
  std::vector<VoxWriterModel> models;  // SIZE and XYZI pairs, model id = index
  std::vector<VoxWriterNode> nodes;    // in id order; none makes a file without a scene graph
  std::vector<bool> layers;            // one LAYR chunk each, layer id = index; true: hidden
  bool hasPalette = false;
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB by colour index; entry 0 is not written
  // Whole chunks (see VoxChunkBytes) written inside MAIN between the models and the nodes.
  std::vector<std::vector<uint8_t>> extraChunks;
};

VoxWriterNode VoxTransformNode(int32_t child, uint8_t rotation, const std::array<int32_t, 3>& translation,
                               bool hidden = false, int32_t layer = -1);
VoxWriterNode VoxGroupNode(std::vector<int32_t> children);
VoxWriterNode VoxShapeNode(int32_t model);

// One shown model for PlaceVoxWriterModels: its centre (size / 2) goes to translation.
struct VoxPlacement {
  int32_t model = 0;
  uint8_t rotation = VoxIdentityRotationByte;
  std::array<int32_t, 3> translation{};
  bool hidden = false;
  int32_t layer = -1;
};

// Replaces the scene's nodes with the graph editors write: root transform 0 over group 1, and
// under the group a transform (ids 2, 4, ...) over a shape (3, 5, ...) for each placement.
void PlaceVoxWriterModels(VoxWriterScene& scene, const std::vector<VoxPlacement>& placements);

std::vector<uint8_t> EncodeVoxFile(const VoxWriterScene& scene);
// Writes the encoded file to the file opened with mode ("wb", or "wb, type= memory").
[[nodiscard]] bool WriteVoxFile(const std::string& name, const VoxWriterScene& scene, const char* mode = "wb");
[[nodiscard]] bool WriteBytesFile(const std::string& name, const std::vector<uint8_t>& bytes, const char* mode = "wb");

void AppendVoxInt32(std::vector<uint8_t>& bytes, int32_t value);
void AppendVoxString(std::vector<uint8_t>& bytes, std::string_view text);
void AppendVoxDict(std::vector<uint8_t>& bytes, const VoxDict& dict);
// A chunk: id, content size, children size, content, children.
std::vector<uint8_t> VoxChunkBytes(const char (&id)[5], const std::vector<uint8_t>& content,
                                   const std::vector<uint8_t>& children = {});
