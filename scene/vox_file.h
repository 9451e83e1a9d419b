// The parts of a .vox file that a model is made from, as they stand in the file: its models
// (SIZE and XYZI pairs), its palette, its scene graph nodes and its hidden layers. Everything
// else (MATL, MATT, LAYR attributes but "_hidden", rOBJ, rCAM, NOTE, IMAP, PACK and chunks of
// unknown ids) is skipped by its sizes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/vox_rotation.h"

// The largest side of one model, in voxels.
constexpr int32_t VoxModelMaxSide = 256;

struct VoxModelRecord {
  std::array<int32_t, 3> size;  // x, y, z; each 1..VoxModelMaxSide
  size_t voxelsAt;              // file position of the first 4-byte (x, y, z, colour index) entry
  uint32_t voxelCount;          // entries, each checked to lie inside size
  int64_t solidCount;           // entries with a colour index other than 0; -1: not counted
                                // (a model of 256 a side, whose entries need no check)
};

enum VoxNodeKind : int32_t { VN_TRANSFORM = 0, VN_GROUP = 1, VN_SHAPE = 2 };

struct VoxNodeRecord {
  VoxNodeKind kind;
  int32_t id;
  bool hidden;                        // "_hidden" is "1" in the node's attributes
  size_t at;                          // file position of the node's chunk
  // nTRN: its child, its layer (-1: none) and the rotation and translation of its first frame.
  int32_t child;
  int32_t layer;
  VoxRotation rotation;
  std::array<int64_t, 3> translation;
  // nGRP: childCount int32 ids from file position childrenAt.
  size_t childrenAt;
  uint32_t childCount;
  // nSHP: the model of its first entry.
  int32_t model;
};

struct VoxFileContents {
  int32_t version = 0;
  std::vector<VoxModelRecord> models;  // by model id
  std::vector<VoxNodeRecord> nodes;    // in file order
  std::vector<int32_t> hiddenLayers;   // ids of layers whose "_hidden" is "1"
  bool hasPalette = false;
  std::array<uint32_t, 256> palette{};  // 0x00RRGGBB by colour index, from the RGBA chunk
};

// Reads the chunks of a .vox file from its bytes. On failure returns false with problem set to
// what is wrong, worded to follow the file's name ("is truncated: ...").
[[nodiscard]] bool ParseVoxFile(const uint8_t* data, size_t size, VoxFileContents& contents, std::string& problem);
