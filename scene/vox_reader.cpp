/*
 * Runs parsing, scene graph unfolding and placement in turn, stopping at the first that fails with
 * its problem text, and builds into a local model so that the caller's is replaced only on
 * success.
 */
#include "scene/vox_reader.h"

#include <vector>

#include "scene/vox_default_palette.h"
#include "scene/vox_file.h"
#include "scene/vox_placement.h"
#include "scene/vox_scene_graph.h"

bool ReadVoxModel(const uint8_t* data, size_t size, VoxelModel& model, std::string& problem) {
  VoxFileContents contents;
  std::vector<VoxInstance> instances;
  VoxelModel read;
  if (!ParseVoxFile(data, size, contents, problem) || !UnfoldVoxSceneGraph(contents, data, instances, problem) ||
      !PlaceVoxInstances(contents, data, instances, read, problem))
    return false;
  read.palette = contents.hasPalette ? contents.palette : DefaultVoxPalette();
  model = std::move(read);
  return true;
}
