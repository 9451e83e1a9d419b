/*
 * Writes, seeks, reads back and removes files kept in memory, all through ordinary FILE streams
 * that OpenFile hands out. The mode text "type= memory" sends a write to the memory store, and a
 * later plain "rb" finds the file there by its name. The store outlives each stream and each test,
 * so every test uses names of its own, and a name meant to be missing must not be written
 * elsewhere. Tests close the writing stream before they open the same name for reading.
 */
#include "platform/files/file_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// Reads from the current position to the end in pieces of up to 64 bytes and leaves the stream
// open at its end. The caller must pass an open stream and close it.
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
  // The position counts bytes still waiting in the stream's buffer, so it is 18 before anything is
  // flushed.
  EXPECT_EQ(std::ftell(out), static_cast<long>(body.size()));
  std::fclose(out);

  FILE* in = OpenFile("round-trip.img", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), body);
  // ReadAll left the stream at its end; the seek clears that state. Offset 8 skips "3DIMAGE " and
  // lands on the "b" of "body".
  ASSERT_EQ(std::fseek(in, 8, SEEK_SET), 0);
  EXPECT_EQ(std::ftell(in), 8);
  // The fifth byte stays zero and ends the string, since fread adds no terminator.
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
  // The second text is shorter on purpose: were the old content kept, the file would read "shortg
  // first version".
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
  // One string serves as both the memory name and the disk path, so the two files differ only in
  // where they are kept.
  const std::string disk = std::string(directory) + "/data.bin";

  FILE* memory = OpenFile(disk.c_str(), "wb, type= memory");
  std::fputs("in memory", memory);
  std::fclose(memory);
  EXPECT_EQ(access(disk.c_str(), F_OK), -1) << "a memory file never touches the disk";

  EXPECT_EQ(OpenFile("no-such-memory-or-disk-file", "rb"), nullptr);
  // Without the memory type a write goes to the disk, even though a memory file of this name
  // exists.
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
  // The file has to go first, because rmdir removes only an empty folder.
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
  // Asking for a memory file that was never written gives null and does not create an empty one.
  EXPECT_EQ(OpenFile("nothing-written", "rb, type= memory"), nullptr);
}

// Seeks relative to the end or the current position may name targets no offset can hold.
TEST(MemoryFile, SeeksBeyondTheLargestOffsetFailAndKeepThePosition) {
  FILE* out = OpenFile("far-seek.img", "wb, type= memory");
  std::fputs("twenty bytes of text", out);
  std::fclose(out);
  FILE* in = OpenFile("far-seek.img", "rb");
  ASSERT_NE(in, nullptr);
  // Without a buffer the stream reads nothing ahead, so the position beneath it is also 6, the
  // start for the cases relative to the current position.
  std::setvbuf(in, nullptr, _IONBF, 0);
  char word[7] = {};
  ASSERT_EQ(std::fread(word, 1, 6, in), 6u);
  const off64_t largest = std::numeric_limits<off64_t>::max();
  struct Case {
    const char* name;
    off64_t offset;
    int whence;
    int reason;
  };
  // The file holds 20 bytes and the position is 6. A target above the largest offset gives
  // EOVERFLOW: 20 + (largest - 10) is 10 too many. A target below zero gives EINVAL: 20 - 21 is
  // -1.
  const Case cases[] = {
      {"end plus the largest offset", largest, SEEK_END, EOVERFLOW},
      {"current plus the largest offset", largest, SEEK_CUR, EOVERFLOW},
      {"end plus nearly the largest", largest - 10, SEEK_END, EOVERFLOW},
      {"before the start from the end", -21, SEEK_END, EINVAL},
      {"the smallest offset from the current position", std::numeric_limits<off64_t>::min(), SEEK_CUR, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_NE(fseeko64(in, c.offset, c.whence), 0) << c.name;
    EXPECT_EQ(errno, c.reason) << c.name;
    // A refused seek must leave the position at 6, which also gives the next case the same start.
    EXPECT_EQ(ftello64(in), 6) << c.name;
  }
  // 20 + (largest - 20) is exactly the largest offset, so this seek just fits. It lies far past
  // the content, and a read there finds the end of the file.
  ASSERT_EQ(fseeko64(in, largest - 20, SEEK_END), 0) << "the largest offset itself is a position";
  EXPECT_EQ(ftello64(in), largest);
  EXPECT_EQ(std::fgetc(in), EOF);
  ASSERT_EQ(fseeko64(in, 7, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(in), 'b');
  std::fclose(in);
}

// A write after a seek far beyond the end would need more memory than there is; it fails
// like a write to a full disk, and the file and the stream stay usable.
TEST(MemoryFile, WritesBeyondTheLimitFailAndChangeNothing) {
  FILE* out = OpenFile("far-write.img", "wb, type= memory");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite("head", 1, 4, out), 4u);
  // The first target is a terabyte in, the second makes the end of a four-byte write overflow the
  // offset, and the third starts exactly at the limit, where no further byte fits.
  const off64_t targets[] = {off64_t{1} << 40, std::numeric_limits<off64_t>::max() - 2, MemoryFileMaxBytes};
  for (off64_t target : targets) {
    // Seeking past the end succeeds by itself; only the write that follows is refused.
    ASSERT_EQ(fseeko64(out, target, SEEK_SET), 0) << target;
    // The stream keeps the bytes in its buffer until the flush hands them to the file.
    EXPECT_EQ(std::fwrite("tail", 1, 4, out), 4u) << target;
    errno = 0;
    EXPECT_EQ(std::fflush(out), EOF) << target;
    EXPECT_EQ(errno, EFBIG) << target;
    EXPECT_TRUE(std::ferror(out)) << target;
    // The error flag stays set until it is cleared, so without this the next round's ferror check
    // would prove nothing.
    std::clearerr(out);
  }
  // Offset 4 is the end of "head". Reading back exactly "head!" shows that the refused writes left
  // neither bytes nor a gap.
  ASSERT_EQ(fseeko64(out, 4, SEEK_SET), 0);
  EXPECT_EQ(std::fwrite("!", 1, 1, out), 1u);
  EXPECT_EQ(std::fclose(out), 0);
  FILE* in = OpenFile("far-write.img", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), "head!");
  std::fclose(in);
}

// Each thread rewrites and reads a file of its own, so the store itself is all they share. The
// text changes with every round, which makes content left from an earlier round or taken from
// another thread show up as a mismatch.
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
  // A thread must be joined before the vector destroys it, or the process is terminated.
  for (auto& writer : writers) writer.join();
}

}  // namespace
