// The voxel image format: an 88-byte little-endian header followed by a raw volume of one
// unsigned byte per voxel, planes in ascending z, rows in ascending y, x fastest.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t VoxelImageHeaderSize = 88;
// The largest row length, row count and plane count a reader accepts: the renderer's per-row
// and per-column projection tables are sized for it.
constexpr int32_t VoxelImageMaxSide = 1024;
// The most voxels (X * Y * Z) a reader accepts, 16 Mi, almost six times a clock object
// (240 x 240 x 50). It bounds what the object built from an image takes, whatever the file
// claims (a sparse disk file is small on the disk): at most one 8-byte surface voxel per voxel
// at the full level and per sixteenth at the quarter level, 136 MiB, and 2 x 1024 slice
// records of 32 bytes.
constexpr int64_t VoxelImageMaxVoxels = int64_t{1} << 24;

struct VoxelImageHeader {
  char magic[8];        // "3DIMAGE" and a zero byte
  int32_t sizeX;        // voxels per row
  int32_t sizeY;        // rows per plane
  int32_t sizeZ;        // planes
  int32_t bits;         // bits per voxel; 8 is the only value readers accept
  uint32_t dataOffset;  // file position of the first body byte; below 88 means 1024
  uint8_t reserved[60];  // carries nothing
};
static_assert(sizeof(VoxelImageHeader) == VoxelImageHeaderSize);

// What a reader does with an image; VI_OK or the reason for rejecting it.
enum VoxelImageStatus : int32_t {
  VI_OK = 0,
  VI_CANNOT_OPEN = 1,    // no memory file and no regular disk file of that name
  VI_SHORT_HEADER = 2,   // fewer than 88 bytes
  VI_BAD_MAGIC = 3,      // the first 8 bytes are not "3DIMAGE" and a zero byte
  VI_BAD_SIZE = 4,       // X, Y or Z is zero or negative
  VI_TOO_LARGE = 5,      // X, Y or Z above VoxelImageMaxSide, or more than VoxelImageMaxVoxels
  VI_BAD_BITS = 6,       // bits per voxel other than 8
  VI_SHORT_BODY = 7,     // the file ends before data offset + X * Y * Z
  VI_WRITE_FAILED = 8,   // the writer could not create or fill the file
};

// The validated facts a reader works from.
struct VoxelImageLayout {
  int32_t sizeX;
  int32_t sizeY;
  int32_t sizeZ;
  int64_t dataOffset;  // with the rule for values below 88 applied
  int64_t planeBytes;  // X * Y * bits / 8
};

// The header as it is written: magic, sizes, 8 bits, data offset 88, reserved bytes 0.
VoxelImageHeader MakeVoxelImageHeader(int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Little-endian encoding of the 88 header bytes, independent of the host's byte order.
void EncodeVoxelImageHeader(const VoxelImageHeader& header, uint8_t bytes[VoxelImageHeaderSize]);
VoxelImageHeader DecodeVoxelImageHeader(const uint8_t bytes[VoxelImageHeaderSize]);

// Checks a header against the length of its file and fills layout when it is acceptable.
[[nodiscard]] VoxelImageStatus ValidateVoxelImageHeader(const VoxelImageHeader& header, int64_t fileLength,
                                                        VoxelImageLayout* layout);

// Writes the header and the X * Y * Z body bytes to the file opened with mode (for example
// "wb, type= memory"), then closes it.
[[nodiscard]] VoxelImageStatus WriteVoxelImage(const char* name, const char* mode, const uint8_t* volume, int32_t sizeX,
                                               int32_t sizeY, int32_t sizeZ);

// Opens the image for reading ("rb") and validates it. On VI_OK *file is the open file (the
// caller closes it) and layout is filled; otherwise nothing stays open.
[[nodiscard]] VoxelImageStatus OpenVoxelImage(const char* name, FILE** file, VoxelImageLayout* layout);
