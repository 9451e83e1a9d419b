/*
 * Serialises a scene into .vox bytes from the inside out: each chunk's content is built in memory
 * first, because the sizes in its header come before the bytes they count. The chunks are joined
 * in the order models, extra chunks, nodes, layers and palette, and become the children of one
 * MAIN chunk. The node builders and PlaceVoxWriterModels prepare a scene for this step. Sides, ids
 * and references are written without checks, so a scene can describe a broken file on purpose.
 */
#include "scene/vox_writer.h"

#include <cstdio>

#include "platform/files/file_store.h"

namespace {

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

// The id and attributes lead for every kind; after them only the fields of the node's own kind are
// written and the rest are ignored.
std::vector<uint8_t> NodeChunk(int32_t id, const VoxWriterNode& node) {
  std::vector<uint8_t> content;
  AppendVoxInt32(content, id);
  AppendVoxDict(content, node.attributes);
  switch (node.kind) {
    case VN_TRANSFORM:
      AppendVoxInt32(content, node.child);
      AppendVoxInt32(content, -1);  // reserved
      AppendVoxInt32(content, node.layer);
      AppendVoxInt32(content, static_cast<int32_t>(node.frames.size()));
      for (const VoxDict& frame : node.frames) AppendVoxDict(content, frame);
      return VoxChunkBytes("nTRN", content);
    case VN_GROUP:
      AppendVoxInt32(content, static_cast<int32_t>(node.children.size()));
      for (int32_t child : node.children) AppendVoxInt32(content, child);
      return VoxChunkBytes("nGRP", content);
    case VN_SHAPE:
    default:
      AppendVoxInt32(content, static_cast<int32_t>(node.models.size()));
      for (int32_t model : node.models) {
        AppendVoxInt32(content, model);
        // Each model entry carries its own dictionary, here an empty one: a count of 0 in four
        // bytes.
        AppendVoxDict(content, {});
      }
      return VoxChunkBytes("nSHP", content);
  }
}

}  // namespace

// Writes the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0. Shifting
// the unsigned value makes -1 four bytes of 0xFF.
void AppendVoxInt32(std::vector<uint8_t>& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// The length in bytes goes first and no terminator follows: "_r" takes 4 + 2 bytes.
void AppendVoxString(std::vector<uint8_t>& bytes, std::string_view text) {
  AppendVoxInt32(bytes, static_cast<int32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Pairs keep their order and repeated keys are all written.
void AppendVoxDict(std::vector<uint8_t>& bytes, const VoxDict& dict) {
  AppendVoxInt32(bytes, static_cast<int32_t>(dict.size()));
  for (const auto& [key, value] : dict) {
    AppendVoxString(bytes, key);
    AppendVoxString(bytes, value);
  }
}

// The array of 5 is a four-letter literal with its terminator, which is left out. The header takes
// 12 bytes, so a chunk with 4 bytes of content and no children takes 16.
std::vector<uint8_t> VoxChunkBytes(const char (&id)[5], const std::vector<uint8_t>& content,
                                   const std::vector<uint8_t>& children) {
  std::vector<uint8_t> bytes(id, id + 4);
  AppendVoxInt32(bytes, static_cast<int32_t>(content.size()));
  AppendVoxInt32(bytes, static_cast<int32_t>(children.size()));
  Append(bytes, content);
  Append(bytes, children);
  return bytes;
}

VoxWriterNode VoxTransformNode(int32_t child, uint8_t rotation, const std::array<int32_t, 3>& translation,
                               bool hidden, int32_t layer) {
  VoxWriterNode node;
  node.kind = VN_TRANSFORM;
  if (hidden) node.attributes.emplace_back("_hidden", "1");
  node.child = child;
  node.layer = layer;
  // Both values are decimal text: the identity byte 4 becomes "4", and a translation of 1, -2, 3
  // becomes "1 -2 3".
  node.frames.push_back({{"_r", std::to_string(rotation)},
                         {"_t", std::to_string(translation[0]) + " " + std::to_string(translation[1]) + " " +
                                    std::to_string(translation[2])}});
  return node;
}

VoxWriterNode VoxGroupNode(std::vector<int32_t> children) {
  VoxWriterNode node;
  node.kind = VN_GROUP;
  node.children = std::move(children);
  return node;
}

VoxWriterNode VoxShapeNode(int32_t model) {
  VoxWriterNode node;
  node.kind = VN_SHAPE;
  node.models = {model};
  return node;
}

void PlaceVoxWriterModels(VoxWriterScene& scene, const std::vector<VoxPlacement>& placements) {
  scene.nodes.clear();
  scene.nodes.push_back(VoxTransformNode(1, VoxIdentityRotationByte, {0, 0, 0}));
  std::vector<int32_t> children;
  // Nodes get their index as id, so these ids must match the order of the pushes below: placement
  // 1 has its transform at 4 and its shape at 5.
  for (size_t i = 0; i < placements.size(); ++i) children.push_back(static_cast<int32_t>(2 + 2 * i));
  scene.nodes.push_back(VoxGroupNode(children));
  for (size_t i = 0; i < placements.size(); ++i) {
    const VoxPlacement& placement = placements[i];
    scene.nodes.push_back(VoxTransformNode(static_cast<int32_t>(3 + 2 * i), placement.rotation, placement.translation,
                                           placement.hidden, placement.layer));
    scene.nodes.push_back(VoxShapeNode(placement.model));
  }
}

std::vector<uint8_t> EncodeVoxFile(const VoxWriterScene& scene) {
  std::vector<uint8_t> children;
  for (const VoxWriterModel& model : scene.models) {
    std::vector<uint8_t> size;
    for (int32_t side : model.size) AppendVoxInt32(size, side);
    Append(children, VoxChunkBytes("SIZE", size));
    std::vector<uint8_t> voxels;
    voxels.reserve(4 + 4 * model.voxels.size());
    AppendVoxInt32(voxels, static_cast<int32_t>(model.voxels.size()));
    for (const VoxWriterVoxel& voxel : model.voxels) voxels.insert(voxels.end(), {voxel.x, voxel.y, voxel.z, voxel.colourIndex});
    Append(children, VoxChunkBytes("XYZI", voxels));
  }
  for (const std::vector<uint8_t>& chunk : scene.extraChunks) Append(children, chunk);
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const VoxWriterNode& node = scene.nodes[i];
    // An id of 0 or more replaces the index, which lets a scene repeat ids or leave gaps.
    Append(children, NodeChunk(node.id >= 0 ? node.id : static_cast<int32_t>(i), node));
  }
  for (size_t id = 0; id < scene.layers.size(); ++id) {
    std::vector<uint8_t> layer;
    AppendVoxInt32(layer, static_cast<int32_t>(id));
    AppendVoxDict(layer, scene.layers[id] ? VoxDict{{"_hidden", "1"}} : VoxDict{});
    AppendVoxInt32(layer, -1);  // reserved
    Append(children, VoxChunkBytes("LAYR", layer));
  }
  if (scene.hasPalette) {
    // Entry i holds colour index i + 1; the 256th entry has no index.
    std::vector<uint8_t> palette;
    for (int i = 0; i < 256; ++i) {
      // Index 1 fills the first four bytes: 0x112233 is written as 0x11, 0x22, 0x33 and an alpha
      // of 0xFF.
      const uint32_t colour = i < 255 ? scene.palette[i + 1] : 0;
      palette.insert(palette.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                     static_cast<uint8_t>(colour), 0xFF});
    }
    Append(children, VoxChunkBytes("RGBA", palette));
  }
  std::vector<uint8_t> bytes = {'V', 'O', 'X', ' '};
  AppendVoxInt32(bytes, scene.version);
  // MAIN has no content of its own and comes last here, since its header needs the total size of
  // its children.
  Append(bytes, VoxChunkBytes("MAIN", {}, children));
  return bytes;
}

bool WriteBytesFile(const std::string& name, const std::vector<uint8_t>& bytes, const char* mode) {
  FILE* file = OpenFile(name.c_str(), mode);
  if (file == nullptr) return false;
  // An empty vector may have a null data pointer, so fwrite is not called for it and the empty
  // file counts as written.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed after a short write too. Its result counts
  // because buffered bytes may fail to reach the file only at this point.
  return std::fclose(file) == 0 && written;
}

bool WriteVoxFile(const std::string& name, const VoxWriterScene& scene, const char* mode) {
  return WriteBytesFile(name, EncodeVoxFile(scene), mode);
}
