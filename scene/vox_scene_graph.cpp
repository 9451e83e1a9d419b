/*
 * Flattens the node graph into a list of shown models by a depth-first walk that keeps its own
 * stack, so deep nesting does not use up the call stack. Node ids are first sorted for lookup.
 * Enter then composes a node's transform with its parent's and either lists a shape or pushes a
 * step, while the loop in Run moves the top step on to its next child until the stack is empty. A
 * visit state per node turns cycles and shared nodes into failures, after which the list may be
 * partly filled.
 */
#include "scene/vox_scene_graph.h"

#include <algorithm>
#include <utility>

#include "scene/vox_chunks.h"

namespace {

enum VisitState : uint8_t { NotVisited = 0, OnPath = 1, Visited = 2 };

// A node on the walk's path, with the transform its children are placed by.
struct PathStep {
  int32_t index;  // into contents.nodes
  VoxRotation rotation;
  std::array<int64_t, 3> translation;
  // How many children were already entered: 0 or 1 for a transform, the position in the id list
  // for a group.
  uint32_t nextChild;
  // False once this node or one above it is hidden; it is handed down, so nothing below can become
  // visible again.
  bool shown;
};

class Walk {
 public:
  Walk(const VoxFileContents& contents, const uint8_t* data, std::vector<VoxInstance>& instances, std::string& problem)
      : contents_(contents), data_(data), instances_(instances), problem_(problem) {}

  bool Run() {
    if (!IndexNodes()) return false;
    hiddenLayers_ = contents_.hiddenLayers;
    std::sort(hiddenLayers_.begin(), hiddenLayers_.end());
    state_.assign(contents_.nodes.size(), NotVisited);
    const int32_t root = Find(0);
    if (root < 0) return Fail("has a scene graph without its root node 0");
    // A root that is itself a shape is listed here and leaves the path empty, so the loop below
    // does not run.
    if (!Enter(root, IdentityVoxRotation(), {0, 0, 0}, true)) return false;
    while (!path_.empty()) {
      PathStep& step = path_.back();
      const VoxNodeRecord& node = contents_.nodes[step.index];
      int32_t childId = -1;
      // A transform offers its one child once. A group reads its next id from the file bytes, so
      // nextChild 2 reads at childrenAt + 8. With no child left, the node is finished and popped.
      if (node.kind == VN_TRANSFORM && step.nextChild == 0) childId = node.child;
      else if (node.kind == VN_GROUP && step.nextChild < node.childCount)
        childId = static_cast<int32_t>(VoxWordAt(data_ + node.childrenAt + 4 * size_t{step.nextChild}));
      else {
        state_[step.index] = Visited;
        path_.pop_back();
        continue;
      }
      // Advanced before Enter, which may push onto path_ and leave the step reference dangling.
      ++step.nextChild;
      const int32_t child = Find(childId);
      if (child < 0)
        return Fail("has node " + std::to_string(node.id) + " whose child node " + std::to_string(childId) +
                    " does not exist");
      const PathStep parent = step;  // Enter may move the path's steps
      if (!Enter(child, parent.rotation, parent.translation, parent.shown)) return false;
    }
    return true;
  }

 private:
  bool Fail(std::string text) {
    problem_ = std::move(text);
    return false;
  }

  // Node ids sorted with their indices, so that a lookup costs a binary search whatever the ids.
  bool IndexNodes() {
    byId_.reserve(contents_.nodes.size());
    for (size_t i = 0; i < contents_.nodes.size(); ++i)
      byId_.emplace_back(contents_.nodes[i].id, static_cast<int32_t>(i));
    std::sort(byId_.begin(), byId_.end());
    for (size_t i = 1; i < byId_.size(); ++i)
      if (byId_[i].first == byId_[i - 1].first)
        return Fail("has two nodes with the id " + std::to_string(byId_[i].first));
    return true;
  }

  int32_t Find(int32_t id) const {
    // Pairs compare by id and then index, so INT32_MIN as the index lands on the id's own pair if
    // there is one.
    const auto found = std::lower_bound(byId_.begin(), byId_.end(), std::pair<int32_t, int32_t>{id, INT32_MIN});
    return found != byId_.end() && found->first == id ? found->second : -1;
  }

  bool LayerHidden(int32_t layer) const { return std::binary_search(hiddenLayers_.begin(), hiddenLayers_.end(), layer); }

  // Puts the node on the path with the transform of its parent; a shape is listed at once.
  // Hidden parts are still walked, so that a broken graph fails whether or not it is shown.
  bool Enter(int32_t index, const VoxRotation& rotation, const std::array<int64_t, 3>& translation, bool shown) {
    const VoxNodeRecord& node = contents_.nodes[index];
    if (state_[index] == OnPath)
      return Fail("has a cycle in its scene graph through node " + std::to_string(node.id));
    if (state_[index] == Visited) return Fail("has node " + std::to_string(node.id) + " as the child of two nodes");
    state_[index] = OnPath;
    PathStep step{index, rotation, translation, 0, shown && !node.hidden};
    if (node.kind == VN_TRANSFORM) {
      step.shown = step.shown && !LayerHidden(node.layer);
      step.rotation = ComposeVoxRotations(rotation, node.rotation);
      // The node's translation is given in its parent's frame, so the parent's rotation turns it,
      // not the composed one. Under a parent at x = 10 that negates x, a translation of 3 lands at
      // 10 - 3 = 7.
      const std::array<int64_t, 3> moved = RotateVoxVector(rotation, node.translation);
      for (int axis = 0; axis < 3; ++axis) step.translation[axis] = translation[axis] + moved[axis];
    }
    if (node.kind == VN_SHAPE) {
      if (node.model < 0 || static_cast<size_t>(node.model) >= contents_.models.size())
        return Fail("has shape node " + std::to_string(node.id) + " naming model " + std::to_string(node.model) +
                    ", which does not exist");
      if (step.shown) instances_.push_back(VoxInstance{node.model, step.rotation, step.translation});
      // A shape has no children and is not pushed, so it is marked finished here instead of in the
      // loop.
      state_[index] = Visited;
      return true;
    }
    path_.push_back(step);
    return true;
  }

  const VoxFileContents& contents_;
  const uint8_t* data_;
  std::vector<VoxInstance>& instances_;
  std::string& problem_;
  std::vector<std::pair<int32_t, int32_t>> byId_;
  std::vector<int32_t> hiddenLayers_;
  std::vector<uint8_t> state_;
  std::vector<PathStep> path_;
};

}  // namespace

bool UnfoldVoxSceneGraph(const VoxFileContents& contents, const uint8_t* data, std::vector<VoxInstance>& instances,
                         std::string& problem) {
  instances.clear();
  if (contents.nodes.empty()) {
    // The model's centre goes to its translation, so a translation of size / 2 leaves every
    // voxel at its own coordinates.
    for (size_t i = 0; i < contents.models.size(); ++i) {
      const std::array<int32_t, 3>& size = contents.models[i].size;
      instances.push_back(VoxInstance{static_cast<int32_t>(i), IdentityVoxRotation(),
                                      {size[0] / 2, size[1] / 2, size[2] / 2}});
    }
    return true;
  }
  return Walk(contents, data, instances, problem).Run();
}
