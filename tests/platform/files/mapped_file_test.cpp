/*
 * Maps the first bytes of open disk files into memory and checks the content, the handover by move
 * and the refusals. Each test makes a temporary folder, writes a file whose bytes follow from
 * their index, opens it as a stream and passes that stream to MapFileStart, which fills a
 * FileMapping. The folder's destructor can remove it only when it is empty, so each test deletes
 * its data file before it ends.
 */
#include "platform/files/mapped_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files/file_store.h"
#include "tests/platform/files/named_pipe.h"

namespace {

// A disk file of count bytes (byte i is i * 7 mod 256) in the folder.
std::string WriteBytes(const std::string& folder, const char* name, size_t count) {
  // The path is returned only when the file could be opened; otherwise the result is empty, which
  // callers check before they go on.
  const std::string path = folder + "/" + name;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return {};
  for (size_t i = 0; i < count; ++i) std::fputc(static_cast<int>(i * 7 % 256), out);
  std::fclose(out);
  return path;
}

TEST(MappedFile, ShowsTheFileStartWhateverTheStreamPositionAndHandsItOver) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.folder().empty());
  // More than one page, and a size that is no multiple of one.
  const size_t count = 3 * 4096 + 5;
  const std::string path = WriteBytes(folder.folder(), "data.bin", count);
  ASSERT_FALSE(path.empty());
  FILE* in = OpenFile(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // Byte 100 of the file is 700 mod 256 = 188 while byte 0 is 0, so a mapping that began at the
  // stream's position would fail the comparison below.
  ASSERT_EQ(std::fseek(in, 100, SEEK_SET), 0);
  FileMapping mapping;
  // This asks for 12292 of the 12293 bytes, so size() must give the requested length, neither the
  // file's nor one rounded up to whole pages.
  ASSERT_TRUE(MapFileStart(in, count - 1, mapping)) << std::strerror(errno);
  EXPECT_EQ(std::ftell(in), 100) << "the stream's position stays";
  std::fclose(in);  // the mapping outlives the stream
  ASSERT_NE(mapping.bytes(), nullptr);
  EXPECT_EQ(mapping.size(), count - 1);
  // Counting the mismatches gives one failure for a bad mapping instead of thousands.
  size_t wrong = 0;
  for (size_t i = 0; i < mapping.size(); ++i) wrong += mapping.bytes()[i] != static_cast<uint8_t>(i * 7 % 256);
  EXPECT_EQ(wrong, 0u);

  FileMapping moved = std::move(mapping);
  EXPECT_EQ(mapping.bytes(), nullptr);
  EXPECT_EQ(mapping.size(), 0u);
  EXPECT_EQ(moved.size(), count - 1);
  // The last mapped byte has index 12291, and 12291 * 7 mod 256 is 21.
  EXPECT_EQ(moved.bytes()[count - 2], static_cast<uint8_t>((count - 2) * 7 % 256));
  std::remove(path.c_str());
}

TEST(MappedFile, RefusesWhatItCannotMapWithItsReasonAndLeavesTheMappingEmpty) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.folder().empty());
  const std::string path = WriteBytes(folder.folder(), "short.bin", 10);
  ASSERT_FALSE(path.empty());
  FILE* memory = OpenFile("mapped-file-test.bin", "wb, type= memory");
  ASSERT_NE(memory, nullptr);
  std::fputs("in memory", memory);
  std::fclose(memory);
  FILE* disk = OpenFile(path.c_str(), "rb");
  FILE* inMemory = OpenFile("mapped-file-test.bin", "rb");
  FILE* pipe = folder.pipe().empty() ? nullptr : std::fopen(folder.pipe().c_str(), "r+b");
  ASSERT_NE(disk, nullptr);
  ASSERT_NE(inMemory, nullptr);
  ASSERT_NE(pipe, nullptr) << "a pipe opened for both ends does not wait";
  // Each case pairs a stream and a size with the errno it must leave. The disk file holds 10
  // bytes, so 11 is the smallest size that is too large.
  const struct {
    const char* what;
    FILE* file;
    size_t size;
    int reason;
  } cases[] = {
      {"no stream", nullptr, 4, EBADF},
      {"a memory file", inMemory, 4, EBADF},
      {"a pipe", pipe, 4, EINVAL},
      {"nothing to map", disk, 0, EINVAL},
      {"more than the file holds", disk, 11, EIO},
  };
  for (const auto& c : cases) {
    // A mapping held from before is dropped, not kept beside the refusal.
    FileMapping mapping;
    ASSERT_TRUE(MapFileStart(disk, 10, mapping));
    // Cleared so that a value left by an earlier call cannot pass for this refusal's reason.
    errno = 0;
    EXPECT_FALSE(MapFileStart(c.file, c.size, mapping)) << c.what;
    EXPECT_EQ(errno, c.reason) << c.what;
    EXPECT_EQ(mapping.bytes(), nullptr) << c.what;
    EXPECT_EQ(mapping.size(), 0u) << c.what;
  }
  std::fclose(pipe);
  std::fclose(inMemory);
  std::fclose(disk);
  // The memory store outlives the test, so the entry is taken out by hand.
  EXPECT_TRUE(RemoveMemoryFile("mapped-file-test.bin"));
  std::remove(path.c_str());
}

}  // namespace
