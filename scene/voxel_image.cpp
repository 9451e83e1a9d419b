/*
 * Converts between the 88-byte voxel image header and its struct, checks a header against its
 * file, and writes or opens image files. Writing makes a header, encodes it and sends it out ahead
 * of the body. Opening reads the header bytes, measures the file, then decodes and validates. A
 * successful open leaves the stream at the end of the file, so a reader must seek to the layout's
 * data offset before reading voxels.
 */
#include "scene/voxel_image.h"

#include <cstring>

#include "platform/files/file_store.h"

namespace {

constexpr char Magic[8] = {'3', 'D', 'I', 'M', 'A', 'G', 'E', '\0'};
constexpr int32_t BitsPerVoxel = 8;
constexpr int64_t DefaultDataOffset = 1024;

void PutWord(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* bytes) {
  uint32_t value = 0;
  // Each byte is widened to unsigned before its shift: as a plain int, a top byte of 128 or more
  // shifted by 24 would reach the sign bit. Bytes 0, 4, 0, 0 give 4 << 8 = 1024.
  for (int i = 0; i < 4; ++i) value |= uint32_t{bytes[i]} << (8 * i);
  return value;
}

}  // namespace

VoxelImageHeader MakeVoxelImageHeader(int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  VoxelImageHeader header{};
  std::memcpy(header.magic, Magic, sizeof(Magic));
  header.sizeX = sizeX;
  header.sizeY = sizeY;
  header.sizeZ = sizeZ;
  header.bits = BitsPerVoxel;
  header.dataOffset = VoxelImageHeaderSize;
  return header;
}

void EncodeVoxelImageHeader(const VoxelImageHeader& header, uint8_t bytes[VoxelImageHeaderSize]) {
  std::memcpy(bytes, header.magic, 8);
  PutWord(bytes + 8, static_cast<uint32_t>(header.sizeX));
  PutWord(bytes + 12, static_cast<uint32_t>(header.sizeY));
  PutWord(bytes + 16, static_cast<uint32_t>(header.sizeZ));
  PutWord(bytes + 20, static_cast<uint32_t>(header.bits));
  PutWord(bytes + 24, header.dataOffset);
  std::memcpy(bytes + 28, header.reserved, sizeof(header.reserved));
}

VoxelImageHeader DecodeVoxelImageHeader(const uint8_t bytes[VoxelImageHeaderSize]) {
  VoxelImageHeader header{};
  std::memcpy(header.magic, bytes, 8);
  header.sizeX = static_cast<int32_t>(GetWord(bytes + 8));
  header.sizeY = static_cast<int32_t>(GetWord(bytes + 12));
  header.sizeZ = static_cast<int32_t>(GetWord(bytes + 16));
  header.bits = static_cast<int32_t>(GetWord(bytes + 20));
  header.dataOffset = GetWord(bytes + 24);
  std::memcpy(header.reserved, bytes + 28, sizeof(header.reserved));
  return header;
}

// The first failed check decides the status, and layout is written only when all have passed.
VoxelImageStatus ValidateVoxelImageHeader(const VoxelImageHeader& header, int64_t fileLength,
                                          VoxelImageLayout* layout) {
  if (fileLength < VoxelImageHeaderSize) return VI_SHORT_HEADER;
  if (std::memcmp(header.magic, Magic, sizeof(Magic)) != 0) return VI_BAD_MAGIC;
  if (header.sizeX <= 0 || header.sizeY <= 0 || header.sizeZ <= 0) return VI_BAD_SIZE;
  if (header.sizeX > VoxelImageMaxSide || header.sizeY > VoxelImageMaxSide || header.sizeZ > VoxelImageMaxSide)
    return VI_TOO_LARGE;
  // Sides that pass one by one can still fail together: 1024 x 1024 x 16 is exactly the limit and
  // passes, 17 planes do not.
  if (int64_t{header.sizeX} * header.sizeY * header.sizeZ > VoxelImageMaxVoxels) return VI_TOO_LARGE;
  if (header.bits != BitsPerVoxel) return VI_BAD_BITS;
  const int64_t dataOffset = header.dataOffset < uint32_t{VoxelImageHeaderSize} ? DefaultDataOffset
                                                                                 : int64_t{header.dataOffset};
  const int64_t planeBytes = int64_t{header.sizeX} * header.sizeY * header.bits / 8;
  // A 240 x 240 x 50 image has 2,880,000 body bytes, so with offset 88 the file needs at least
  // 2,880,088. An offset past the end makes the left side negative and fails too; extra bytes
  // after the body are accepted.
  if (fileLength - dataOffset < planeBytes * header.sizeZ) return VI_SHORT_BODY;
  *layout = VoxelImageLayout{header.sizeX, header.sizeY, header.sizeZ, dataOffset, planeBytes};
  return VI_OK;
}

VoxelImageStatus WriteVoxelImage(const char* name, const char* mode, const uint8_t* volume,
                                 int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  FILE* file = OpenFile(name, mode);
  if (file == nullptr) return VI_CANNOT_OPEN;
  // Whole blocks are written: a stream buffer would only add a copy.
  std::setvbuf(file, nullptr, _IONBF, 0);
  uint8_t bytes[VoxelImageHeaderSize];
  EncodeVoxelImageHeader(MakeVoxelImageHeader(sizeX, sizeY, sizeZ), bytes);
  const size_t bodyBytes = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY) * static_cast<size_t>(sizeZ);
  bool written = std::fwrite(bytes, VoxelImageHeaderSize, 1, file) == 1;
  written = written && std::fwrite(volume, 1, bodyBytes, file) == bodyBytes;
  // The file is closed even after a failed write, and a failing close counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? VI_OK : VI_WRITE_FAILED;
}

VoxelImageStatus OpenVoxelImage(const char* name, FILE** file, VoxelImageLayout* layout) {
  FILE* opened = OpenFile(name, "rb");
  if (opened == nullptr) return VI_CANNOT_OPEN;
  uint8_t bytes[VoxelImageHeaderSize];
  const size_t headerRead = std::fread(bytes, 1, VoxelImageHeaderSize, opened);
  int64_t fileLength = -1;
  if (std::fseek(opened, 0, SEEK_END) == 0) fileLength = std::ftell(opened);
  // Also the answer when the seek or ftell fails, since fileLength is then -1.
  VoxelImageStatus status = VI_SHORT_HEADER;
  if (headerRead == VoxelImageHeaderSize && fileLength >= VoxelImageHeaderSize)
    status = ValidateVoxelImageHeader(DecodeVoxelImageHeader(bytes), fileLength, layout);
  if (status != VI_OK) {
    std::fclose(opened);
    return status;
  }
  *file = opened;
  return VI_OK;
}
