#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/dos/large_pages.h"
#include "platform/files/file_store.h"
#include "scene/vox_reader.h"
#include "scene/voxel_image_model.h"
#include "scene/voxel_model.h"

namespace {

// The largest .vox file read, far above the 256 MiB that ModelMaxVoxels voxels take in XYZI
// chunks; the whole file is read into memory.
constexpr int64_t VoxFileMaxBytes = int64_t{1} << 30;

// The file's name as the reason shows it: in quotes, on one line.
std::string NameForReason(const std::string& path) {
  std::string name = "\"";
  for (char c : path) name += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return name + "\"";
}

bool ReadVoxFile(FILE* file, VoxelModel& model, std::string& problem) {
  int64_t length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    problem = "cannot be read to its end";
    return false;
  }
  if (length > VoxFileMaxBytes) {
    problem = "is larger than the 1 GiB that is read of a .vox file";
    return false;
  }
  // Left uninitialised: fread fills it all or the file is refused.
  const size_t size = static_cast<size_t>(length);
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  AdviseLargePages(bytes.get(), size);
  if (std::fread(bytes.get(), 1, size, file) != size) {
    problem = "cannot be read to its end";
    return false;
  }
  return ReadVoxModel(bytes.get(), size, model, problem);
}

bool ReadModel(const std::string& path, const ModelReadOptions& options, VoxelModel& model, std::string& problem) {
  FILE* file = OpenFile(path.c_str(), "rb");
  if (file == nullptr) {
    problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return false;
  }
  uint8_t start[8] = {};
  const size_t startBytes = std::fread(start, 1, sizeof(start), file);
  if (startBytes >= 4 && std::memcmp(start, "VOX ", 4) == 0) {
    const bool read = ReadVoxFile(file, model, problem);
    std::fclose(file);
    return read;
  }
  std::fclose(file);
  if (startBytes == 8 && std::memcmp(start, "3DIMAGE", 8) == 0) return ReadVoxelImageModel(path, options, model, problem);
  problem = startBytes == 0 ? "is empty"
                            : "is neither a .vox file (those begin with \"VOX \") nor a voxel image (those begin "
                              "with \"3DIMAGE\")";
  return false;
}

}  // namespace

bool ReadModelFile(const std::string& path, const ModelReadOptions& options, VoxelModel& model, std::string& reason) {
  std::string problem;
  bool read = false;
  // The one place where an allocation failure of a reader becomes a reason.
  try {
    read = ReadModel(path, options, model, problem);
  } catch (const std::bad_alloc&) {
    problem = "is too large for the memory there is";
  }
  if (read) {
    reason.clear();
    return true;
  }
  model = VoxelModel{};
  reason = NameForReason(path) + " " + problem + ".";
  return false;
}
