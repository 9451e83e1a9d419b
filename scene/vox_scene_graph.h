// The scene graph of a .vox file unfolded into the models it shows, each with the rotation and
// translation composed along its chain of nodes from the root.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/vox_file.h"
#include "scene/vox_rotation.h"

// One shown model: a point p of the model's frame lands at rotation p + translation.
struct VoxInstance {
  int32_t model;
  VoxRotation rotation;
  std::array<int64_t, 3> translation;
};

// Walks the graph from its root, node 0, depth first and children in their order, and lists
// the shape nodes it reaches, leaving out every node below a node whose "_hidden" is "1" or
// whose layer is hidden. The graph must be a tree: a cycle, a node reached twice, a child node
// or model that does not exist, or two nodes of one id make it fail with problem set. Nodes
// that the root does not reach are ignored. A file without nodes shows each of its models once,
// unturned, where its own voxel coordinates put it. data is the file's bytes (the groups'
// child lists stay there).
bool UnfoldVoxSceneGraph(const VoxFileContents& contents, const uint8_t* data, std::vector<VoxInstance>& instances,
                         std::string& problem);
