#include "platform/files/file_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

std::string ReadAll(FILE* file) {
  std::string text;
  char buffer[64];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  return text;
}

TEST(MemoryFile, WrittenFileReadsBackWithSeekAndTell) {
  FILE* out = OpenFile("round-trip.img", "wb, type= memory");
  ASSERT_NE(out, nullptr);
  const std::string body = "3DIMAGE body bytes";
  EXPECT_EQ(std::fwrite(body.data(), 1, body.size(), out), body.size());
  EXPECT_EQ(std::ftell(out), static_cast<long>(body.size()));
  std::fclose(out);

  FILE* in = OpenFile("round-trip.img", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), body);
  ASSERT_EQ(std::fseek(in, 8, SEEK_SET), 0);
  EXPECT_EQ(std::ftell(in), 8);
  char word[5] = {};
  EXPECT_EQ(std::fread(word, 1, 4, in), 4u);
  EXPECT_STREQ(word, "body");
  ASSERT_EQ(std::fseek(in, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(in), static_cast<long>(body.size()));
  EXPECT_NE(std::fseek(in, -100, SEEK_SET), 0) << "a position before the start is refused";
  std::fclose(in);
}

TEST(MemoryFile, RewritingTruncates) {
  FILE* first = OpenFile("rewrite.img", "wb, type= memory");
  std::fputs("a long first version", first);
  std::fclose(first);
  FILE* second = OpenFile("rewrite.img", "wb, type= memory");
  std::fputs("short", second);
  std::fclose(second);
  FILE* in = OpenFile("rewrite.img", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), "short");
  std::fclose(in);
}

TEST(MemoryFile, IsSeparateFromDiskFiles) {
  char directory[] = "/tmp/quorb-files-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string disk = std::string(directory) + "/data.bin";

  FILE* memory = OpenFile(disk.c_str(), "wb, type= memory");
  std::fputs("in memory", memory);
  std::fclose(memory);
  EXPECT_EQ(access(disk.c_str(), F_OK), -1) << "a memory file never touches the disk";

  EXPECT_EQ(OpenFile("no-such-memory-or-disk-file", "rb"), nullptr);
  FILE* plainWrite = OpenFile(disk.c_str(), "wb");
  ASSERT_NE(plainWrite, nullptr);
  std::fputs("on disk", plainWrite);
  std::fclose(plainWrite);

  // A read by name finds the memory file first; once it is gone, the disk file.
  FILE* in = OpenFile(disk.c_str(), "rb");
  EXPECT_EQ(ReadAll(in), "in memory");
  std::fclose(in);
  EXPECT_TRUE(RemoveMemoryFile(disk));
  in = OpenFile(disk.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), "on disk");
  std::fclose(in);
  unlink(disk.c_str());
  rmdir(directory);
}

TEST(MemoryFile, ReadStreamRefusesWritesAndBadModesAreRejected) {
  FILE* out = OpenFile("read-only.img", "wb, type= memory");
  std::fputs("x", out);
  std::fclose(out);
  FILE* in = OpenFile("read-only.img", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(std::fputc('y', in), EOF);
  std::fclose(in);
  EXPECT_EQ(OpenFile(nullptr, "rb"), nullptr);
  EXPECT_EQ(OpenFile("x", nullptr), nullptr);
  EXPECT_EQ(OpenFile("", "rb"), nullptr);
  EXPECT_EQ(OpenFile("nothing-written", "rb, type= memory"), nullptr);
}

TEST(MemoryFile, StoreIsSafeForSeveralThreads) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      const std::string name = "thread-" + std::to_string(t) + ".img";
      for (int round = 0; round < 50; ++round) {
        FILE* out = OpenFile(name.c_str(), "wb, type= memory");
        const std::string text = name + std::to_string(round);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        FILE* in = OpenFile(name.c_str(), "rb");
        EXPECT_EQ(ReadAll(in), text);
        std::fclose(in);
      }
    });
  }
  for (auto& writer : writers) writer.join();
}

}  // namespace
