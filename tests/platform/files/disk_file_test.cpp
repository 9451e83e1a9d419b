/*
 * Checks OpenDiskFile: the fopen modes on a regular file, the errno left by a refusal, and that a
 * named pipe never holds the caller up. The regularOnly argument decides whether something other
 * than a regular file may open; a pipe that nobody reads is refused for writing even without it.
 * Each test works in a NamedPipeFolder of its own, which supplies both the folder and the pipe.
 */
#include "platform/files/disk_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/file_store.h"
#include "tests/platform/files/named_pipe.h"

namespace {

TEST(DiskFile, OpensRegularFilesWithTheModesOfFopen) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.folder().empty());
  const std::string name = folder.folder() + "/data.bin";
  FILE* out = OpenDiskFile(name.c_str(), "wb", true);
  ASSERT_NE(out, nullptr) << "a write creates the file";
  std::fputs("first", out);
  std::fclose(out);
  FILE* more = OpenDiskFile(name.c_str(), "ab", true);
  ASSERT_NE(more, nullptr);
  std::fputs(" second", more);
  std::fclose(more);
  FILE* in = OpenDiskFile(name.c_str(), "rb", true);
  ASSERT_NE(in, nullptr);
  char text[32] = {};
  // Reading one byte less than the array keeps the final zero for the string comparison; 5 + 7 =
  // 12 bytes show that the append kept the first text.
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, in), 12u);
  EXPECT_STREQ(text, "first second");
  EXPECT_EQ(std::fputc('x', in), EOF) << "a read stream takes no writes";
  std::fclose(in);
  // Opens for writing without emptying the file: the F replaces only the first letter.
  FILE* both = OpenDiskFile(name.c_str(), "r+b", true);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(std::fputc('F', both), 'F');
  std::fclose(both);
  FILE* check = OpenDiskFile(name.c_str(), "r", false);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(std::fgetc(check), 'F');
  std::fclose(check);
  std::remove(name.c_str());

  // The file has just been removed, so a read finds nothing; errno is cleared first so that an old
  // value cannot pass for the answer.
  errno = 0;
  EXPECT_EQ(OpenDiskFile(name.c_str(), "rb", false), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // None of these starts with r, w or a. The answer is EINVAL although the file is missing too, so
  // a bad mode is reported ahead of ENOENT.
  for (const char* mode : {"", "x", "b", "+"}) {
    errno = 0;
    EXPECT_EQ(OpenDiskFile(name.c_str(), mode, false), nullptr) << mode;
    EXPECT_EQ(errno, EINVAL) << mode;
  }
  EXPECT_EQ(OpenDiskFile(nullptr, "rb", false), nullptr);
  EXPECT_EQ(OpenDiskFile(name.c_str(), nullptr, false), nullptr);
}

TEST(DiskFile, RegularOnlyRefusesDirectoriesDevicesAndPipes) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.pipe().empty());
  struct Case {
    std::string name;
    int reason;
  };
  // A directory has an errno of its own; devices and pipes share EINVAL.
  const Case cases[] = {{folder.folder(), EISDIR}, {"/dev/zero", EINVAL}, {folder.pipe(), EINVAL}};
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(OpenDiskFile(c.name.c_str(), "rb", true), nullptr) << c.name;
    EXPECT_EQ(errno, c.reason) << c.name;
  }
  FILE* device = OpenDiskFile("/dev/zero", "rb", false);
  ASSERT_NE(device, nullptr) << "without regularOnly a device opens";
  EXPECT_EQ(std::fgetc(device), 0);
  std::fclose(device);
}

// A plain fopen of a pipe waits for the other end; neither a read nor a write may.
TEST(DiskFile, NeverWaitsForANamedPipe) {
  NamedPipeFolder folder;
  ASSERT_FALSE(folder.pipe().empty());
  struct Case {
    const char* mode;
    bool regularOnly;
  };
  // The read is refused for not being a regular file, the two writes for want of a reader.
  for (const Case& c : {Case{"rb", true}, Case{"wb", false}, Case{"ab", false}}) {
    FILE* opened = nullptr;
    const auto open = [&] { return OpenDiskFile(folder.pipe().c_str(), c.mode, c.regularOnly); };
    // Stops the test if the open had to wait, since opened would then say nothing about a refusal.
    ASSERT_TRUE(ReturnsWithoutWaiting(folder.pipe(), open, &opened)) << c.mode;
    EXPECT_EQ(opened, nullptr) << c.mode << ": nobody reads the pipe";
    if (opened != nullptr) std::fclose(opened);
  }
  // Memory-file names go through the same open when there is no memory file.
  FILE* opened = nullptr;
  const auto read = [&] { return OpenFile(folder.pipe().c_str(), "rb"); };
  ASSERT_TRUE(ReturnsWithoutWaiting(folder.pipe(), read, &opened));
  EXPECT_EQ(opened, nullptr);
}

}  // namespace
