// Writes the seeds of the vox_file fuzzer into the folder given, with the program's own .vox
// writer: one small file for each thing the reader handles, so that the fuzzer starts from
// every kind of chunk and node.
#include <cstdio>
#include <string>
#include <vector>

#include "scene/vox_writer.h"

namespace {

// An L of four voxels in a 3 x 2 x 2 box, in three colours.
VoxWriterModel Corner() {
  VoxWriterModel model;
  model.size = {3, 2, 2};
  model.voxels = {{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 2}, {0, 1, 1, 3}};
  return model;
}

VoxWriterModel Dot() {
  VoxWriterModel model;
  model.voxels = {{0, 0, 0, 9}};
  return model;
}

struct Seed {
  const char* name;
  VoxWriterScene scene;
};

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds;

  VoxWriterScene plain;
  plain.models = {Corner()};
  seeds.push_back({"one_model_no_graph", plain});

  VoxWriterScene placed;
  placed.models = {Corner(), Dot()};
  PlaceVoxWriterModels(placed, {{0, VoxIdentityRotationByte, {0, 0, 0}}, {0, 17, {5, -3, 2}}, {1, 105, {-4, 4, 4}}});
  placed.hasPalette = true;
  for (int i = 1; i < 256; ++i) placed.palette[i] = static_cast<uint32_t>(i * 0x010101);
  seeds.push_back({"placed_with_palette", placed});

  VoxWriterScene hidden = placed;
  hidden.hasPalette = false;
  PlaceVoxWriterModels(hidden, {{0, 4, {0, 0, 0}}, {1, 4, {3, 0, 0}, true}, {0, 52, {0, 6, 0}, false, 1}});
  hidden.layers = {false, true};
  seeds.push_back({"hidden_node_and_layer", hidden});

  VoxWriterScene chain;
  chain.version = 200;
  chain.models = {Corner(), Dot()};
  chain.nodes = {VoxTransformNode(1, 40, {10, 0, 0}), VoxGroupNode({2, 4}),   VoxTransformNode(3, 20, {0, 2, 0}),
                 VoxShapeNode(0),                     VoxTransformNode(5, 4, {0, 0, 3}), VoxGroupNode({6}),
                 VoxTransformNode(7, 17, {1, 1, 1}),  VoxShapeNode(1)};
  chain.nodes[2].frames.push_back({{"_t", "9 9 9"}, {"_f", "4"}});
  seeds.push_back({"nested_chain_version_200", chain});

  VoxWriterScene skipped = placed;
  std::vector<uint8_t> material;
  AppendVoxInt32(material, 1);
  AppendVoxDict(material, {{"_type", "_metal"}, {"_rough", "0.1"}});
  for (const char* id : {"MATL", "rOBJ", "NOTE", "IMAP"})
    skipped.extraChunks.push_back(VoxChunkBytes(*reinterpret_cast<const char(*)[5]>(id), material));
  skipped.extraChunks.push_back(VoxChunkBytes("PACK", {1, 0, 0, 0}));
  seeds.push_back({"skipped_chunks", skipped});
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_vox_seeds FOLDER\n");
    return 2;
  }
  for (const Seed& seed : Seeds()) {
    const std::string name = std::string(argv[1]) + "/" + seed.name + ".vox";
    if (!WriteVoxFile(name, seed.scene)) {
      std::fprintf(stderr, "make_vox_seeds: %s not written\n", name.c_str());
      return 1;
    }
    std::printf("%s\n", name.c_str());
  }
  return 0;
}
