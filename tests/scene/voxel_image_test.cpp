/*
 * Checks the voxel image format, an 88-byte little-endian header and a body of one byte per voxel,
 * through its writer, its header encoding, its validation and its opening. Most tests that need a
 * file write one under a memory mode and then open it again by name, so its content has to outlast
 * the close. The opening cases each spoil a fresh valid image and expect one status. A successful
 * open hands over a file the caller must close, while a failed one must leave the pointer null.
 * The sparse file, the pipe and the directory are real disk entries instead, since they depend on
 * how the file system behaves.
 */
#include "scene/voxel_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_store.h"
#include "tests/platform/files/named_pipe.h"

namespace {

// Returns no bytes when the file cannot be opened, so a caller has to check the size before it
// indexes. The loop takes 4096-byte pieces until fread gives 0.
std::vector<uint8_t> ReadAll(const char* name) {
  FILE* file = OpenFile(name, "rb");
  std::vector<uint8_t> bytes;
  if (file == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

// A failed ASSERT leaves only this helper, not the calling test, though the test is still marked
// as failed. An empty vector passes and leaves an empty file, which the opening cases rely on.
void WriteAll(const char* name, const std::vector<uint8_t>& bytes) {
  FILE* file = OpenFile(name, "wb, type= memory");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  // The top byte is widened first because a plain uint8_t is promoted to int, where shifting a
  // value of 128 or more by 24 would reach the sign bit.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | uint32_t{bytes[offset + 3]} << 24;
}

// Stores the lowest byte first, whatever the byte order of the machine: 1025 becomes 01 04 00 00.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(VoxelImage, WriterPutsTheHeaderThenTheBodyLittleEndian) {
  std::vector<uint8_t> volume(5 * 4 * 3);
  // Neighbouring voxels differ, so a body written in another order or shifted by a byte would not
  // match.
  for (size_t i = 0; i < volume.size(); ++i) volume[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(WriteVoxelImage("image-writer.img", "wb, type= memory", volume.data(), 5, 4, 3), VI_OK);
  const std::vector<uint8_t> bytes = ReadAll("image-writer.img");
  ASSERT_EQ(bytes.size(), 88u + 5 * 4 * 3);
  // Eight bytes are compared, so the zero after the seven letters is checked too.
  EXPECT_EQ(std::memcmp(bytes.data(), "3DIMAGE\0", 8), 0);
  EXPECT_EQ(WordAt(bytes, 8), 5u);
  EXPECT_EQ(WordAt(bytes, 12), 4u);
  EXPECT_EQ(WordAt(bytes, 16), 3u);
  EXPECT_EQ(WordAt(bytes, 20), 8u);
  EXPECT_EQ(WordAt(bytes, 24), 88u);
  // The rest of the header is reserved and has to be written as zeros.
  for (size_t i = 28; i < 88; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(std::equal(volume.begin(), volume.end(), bytes.begin() + 88));
}

TEST(VoxelImage, HeaderRoundTripsThroughItsEncoding) {
  VoxelImageHeader header = MakeVoxelImageHeader(240, 17, 50);
  // Four different bytes make a swapped order visible: the low 04 must land at byte 24 and the
  // high 01 at byte 27.
  header.dataOffset = 0x01020304;
  // The last reserved byte, at 28 + 59 = 87, shows that the encoding reaches the very end of the
  // header.
  header.reserved[59] = 0xAB;
  uint8_t bytes[VoxelImageHeaderSize];
  EncodeVoxelImageHeader(header, bytes);
  EXPECT_EQ(bytes[24], 0x04);
  EXPECT_EQ(bytes[27], 0x01);
  const VoxelImageHeader decoded = DecodeVoxelImageHeader(bytes);
  EXPECT_EQ(std::memcmp(&decoded, &header, sizeof(header)), 0);
}

// A valid 4 x 3 x 2 image, whose header a case then spoils.
std::vector<uint8_t> ValidImage() {
  // The body is 4 * 3 * 2 = 24 bytes and the file ends right after it, so dropping a single byte
  // already makes it too short.
  std::vector<uint8_t> bytes(88 + 24, 0);
  uint8_t header[VoxelImageHeaderSize];
  EncodeVoxelImageHeader(MakeVoxelImageHeader(4, 3, 2), header);
  std::memcpy(bytes.data(), header, sizeof(header));
  for (size_t i = 88; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

// The spoiler is a plain function pointer, so a case's lambda cannot capture anything.
struct OpenCase {
  const char* name;
  void (*spoil)(std::vector<uint8_t>&);
  VoxelImageStatus expected;
};

// Some cases also fix which check wins. With Z 1024 the 4 * 3 * 1024 voxels are within the limit,
// so the missing body is reported; with Z 1025 the body is missing as well, but the size is
// refused first.
const OpenCase OpenCases[] = {
    {"valid", [](std::vector<uint8_t>&) {}, VI_OK},
    {"reserved bytes hold anything", [](std::vector<uint8_t>& b) { std::fill(b.begin() + 28, b.begin() + 88, 0xEE); }, VI_OK},
    {"longer than the body", [](std::vector<uint8_t>& b) { b.push_back(1); }, VI_OK},
    {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, VI_SHORT_HEADER},
    {"87 header bytes", [](std::vector<uint8_t>& b) { b.resize(87); }, VI_SHORT_HEADER},
    {"first letter differs", [](std::vector<uint8_t>& b) { b[0] = '4'; }, VI_BAD_MAGIC},
    {"last letter differs", [](std::vector<uint8_t>& b) { b[6] = 'e'; }, VI_BAD_MAGIC},
    {"magic not terminated", [](std::vector<uint8_t>& b) { b[7] = 'X'; }, VI_BAD_MAGIC},
    {"X zero", [](std::vector<uint8_t>& b) { PutWord(b, 8, 0); }, VI_BAD_SIZE},
    {"Y negative", [](std::vector<uint8_t>& b) { PutWord(b, 12, 0xFFFFFFFF); }, VI_BAD_SIZE},
    {"Z zero", [](std::vector<uint8_t>& b) { PutWord(b, 16, 0); }, VI_BAD_SIZE},
    {"Z negative", [](std::vector<uint8_t>& b) { PutWord(b, 16, 0x80000000); }, VI_BAD_SIZE},
    {"X above 1024", [](std::vector<uint8_t>& b) { PutWord(b, 8, 1025); }, VI_TOO_LARGE},
    {"Y huge", [](std::vector<uint8_t>& b) { PutWord(b, 12, 0x7FFFFFFF); }, VI_TOO_LARGE},
    {"16 bits per voxel", [](std::vector<uint8_t>& b) { PutWord(b, 20, 16); }, VI_BAD_BITS},
    {"0 bits per voxel", [](std::vector<uint8_t>& b) { PutWord(b, 20, 0); }, VI_BAD_BITS},
    {"body one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, VI_SHORT_BODY},
    {"header only", [](std::vector<uint8_t>& b) { b.resize(88); }, VI_SHORT_BODY},
    {"Z beyond the body", [](std::vector<uint8_t>& b) { PutWord(b, 16, 1024); }, VI_SHORT_BODY},
    {"Z above 1024", [](std::vector<uint8_t>& b) { PutWord(b, 16, 1025); }, VI_TOO_LARGE},
    {"Z huge", [](std::vector<uint8_t>& b) { PutWord(b, 16, 0x7FFFFFFF); }, VI_TOO_LARGE},
    {"offset 0 means 1024", [](std::vector<uint8_t>& b) { PutWord(b, 24, 0); }, VI_SHORT_BODY},
    {"offset past the end", [](std::vector<uint8_t>& b) { PutWord(b, 24, 0xFFFFFFFF); }, VI_SHORT_BODY},
    {"offset 0 with the body at 1024",
     [](std::vector<uint8_t>& b) {
       // An offset of 0 places the body at 1024, so the file grows to exactly 1024 + 24 bytes and
       // nothing is missing.
       PutWord(b, 24, 0);
       b.resize(1024 + 24, 9);
     },
     VI_OK},
};

TEST(VoxelImage, OpeningAcceptsOrRejectsEachHeader) {
  for (const OpenCase& c : OpenCases) {
    std::vector<uint8_t> bytes = ValidImage();
    c.spoil(bytes);
    WriteAll("image-open.img", bytes);
    FILE* file = nullptr;
    VoxelImageLayout layout{};
    EXPECT_EQ(OpenVoxelImage("image-open.img", &file, &layout), c.expected) << c.name;
    if (c.expected == VI_OK) {
      // Stops here on null, because the fclose below needs a real file.
      ASSERT_NE(file, nullptr) << c.name;
      EXPECT_EQ(layout.sizeX, 4);
      EXPECT_EQ(layout.sizeY, 3);
      EXPECT_EQ(layout.sizeZ, 2);
      // One plane is 4 * 3 voxels of one byte each.
      EXPECT_EQ(layout.planeBytes, 12);
      std::fclose(file);
    } else {
      EXPECT_EQ(file, nullptr) << c.name;
    }
  }
}

TEST(VoxelImage, DataOffsetBelow88MeansTheBodyStartsAt1024) {
  const uint32_t offsets[] = {0, 1, 87};
  for (uint32_t offset : offsets) {
    VoxelImageHeader header = MakeVoxelImageHeader(2, 2, 1);
    header.dataOffset = offset;
    VoxelImageLayout layout{};
    // The body is 2 * 2 * 1 = 4 bytes, so 1028 is the shortest length that fits and 1027 is one
    // byte short.
    EXPECT_EQ(ValidateVoxelImageHeader(header, 1028, &layout), VI_OK) << offset;
    EXPECT_EQ(layout.dataOffset, 1024) << offset;
    EXPECT_EQ(ValidateVoxelImageHeader(header, 1027, &layout), VI_SHORT_BODY) << offset;
  }
  VoxelImageHeader header = MakeVoxelImageHeader(2, 2, 1);
  // From 88 on the offset is taken as it stands, so the shortest lengths are 88 + 4 = 92 and 500 +
  // 4 = 504.
  header.dataOffset = 88;
  VoxelImageLayout layout{};
  EXPECT_EQ(ValidateVoxelImageHeader(header, 92, &layout), VI_OK);
  EXPECT_EQ(layout.dataOffset, 88);
  header.dataOffset = 500;
  EXPECT_EQ(ValidateVoxelImageHeader(header, 504, &layout), VI_OK);
  EXPECT_EQ(layout.dataOffset, 500);
}

// What one object may take is bounded by the voxels its image may hold, whatever the length
// of the file: every side at most 1024 and at most 16 Mi voxels in all.
TEST(VoxelImage, AcceptsAtMostTheVoxelsOfTheLimit) {
  struct Case {
    int32_t sizeX, sizeY, sizeZ;
    VoxelImageStatus expected;
  };
  // Both limits are met exactly and then passed by one step. 1024 * 1024 * 16 is the full 16777216
  // voxels; 240 * 240 * 291 is 16761600 and fits, while one more plane makes 16819200.
  const Case cases[] = {
      {240, 240, 50, VI_OK},          {1024, 1024, 16, VI_OK},        {1024, 1024, 17, VI_TOO_LARGE},
      {1, 1, 1024, VI_OK},            {1, 1, 1025, VI_TOO_LARGE},     {240, 240, 291, VI_OK},
      {240, 240, 292, VI_TOO_LARGE},  {1024, 1024, 1024, VI_TOO_LARGE},
  };
  for (const Case& c : cases) {
    const int64_t body = int64_t{c.sizeX} * c.sizeY * c.sizeZ;
    VoxelImageLayout layout{};
    // The stated length always holds the whole body, so a refusal can only come from the size
    // limits.
    EXPECT_EQ(ValidateVoxelImageHeader(MakeVoxelImageHeader(c.sizeX, c.sizeY, c.sizeZ), 88 + body, &layout),
              c.expected)
        << c.sizeX << " x " << c.sizeY << " x " << c.sizeZ;
  }
  EXPECT_EQ(VoxelImageMaxVoxels, 1024 * 1024 * 16);
}

// A sparse disk file is small on the disk however long it claims to be.
TEST(VoxelImage, ASparseFileCannotAskForMoreThanTheLimit) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.folder().empty());
  const std::string name = folder.folder() + "/sparse.img";
  uint8_t header[VoxelImageHeaderSize];
  EncodeVoxelImageHeader(MakeVoxelImageHeader(1024, 1024, 1024), header);
  FILE* out = std::fopen(name.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(header, 1, sizeof header, out), sizeof header);
  std::fclose(out);
  // Extends the file without writing the body. Its length now matches the 1024 * 1024 * 1024 bytes
  // the header promises, so only the voxel limit can refuse it.
  ASSERT_EQ(truncate(name.c_str(), 88 + (int64_t{1} << 30)), 0);
  FILE* file = nullptr;
  VoxelImageLayout layout{};
  EXPECT_EQ(OpenVoxelImage(name.c_str(), &file, &layout), VI_TOO_LARGE);
  EXPECT_EQ(file, nullptr);
  std::remove(name.c_str());
}

// Only a regular file (or a memory file) is an image; a plain open of a named pipe would
// wait until someone opens the other end.
TEST(VoxelImage, ANamedPipeOrADirectoryIsNoImage) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.pipe().empty());
  for (const std::string& name : {folder.pipe(), folder.folder()}) {
    FILE* file = nullptr;
    VoxelImageLayout layout{};
    // Starts as VI_OK so that a status that was never filled in fails the check below.
    VoxelImageStatus status = VI_OK;
    const auto open = [&] { return OpenVoxelImage(name.c_str(), &file, &layout); };
    // The open runs under a helper that reports whether it came back without waiting, so a
    // blocking open becomes a failed assertion.
    ASSERT_TRUE(ReturnsWithoutWaiting(folder.pipe(), open, &status)) << name;
    EXPECT_EQ(status, VI_CANNOT_OPEN) << name;
    EXPECT_EQ(file, nullptr) << name;
  }
}

TEST(VoxelImage, MissingFileCannotBeOpened) {
  FILE* file = nullptr;
  VoxelImageLayout layout{};
  EXPECT_EQ(OpenVoxelImage("no-such-image.img", &file, &layout), VI_CANNOT_OPEN);
  EXPECT_EQ(file, nullptr);
}

}  // namespace
