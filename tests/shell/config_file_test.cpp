/*
 * Checks AccessConfigFile, which writes a settings record or reads one back depending on its
 * flags, and ConfigFileName, which derives the file's name from the program's path. Each test
 * works in a temporary folder of its own. A call gives 0 on success, the bits 0x10 for a wrong
 * length and 0x20 for a wrong version, or a Config error constant. A read changes the record only
 * when the file is accepted, so tests start from the defaults and look whether they are still
 * there.
 */
#include "shell/config_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "shell/config_record.h"
#include "tests/platform/files/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Copies the record's memory as it stands, so a comparison covers every byte that goes into the
// file and not just the fields a test thinks of.
std::vector<unsigned char> Bytes(const ConfigRecord& record) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&record);
  return {p, p + sizeof record};
}

// A loaded record that differs from the defaults in every field a file can carry.
ConfigRecord Saved() {
  // Starting from the defaults keeps their version bytes, without which a file of this record
  // would fail the version check in Load.
  ConfigRecord r = DefaultConfig;
  r.reserved = 7;
  r.optionFlag = 0;
  r.backgroundColour = 0x00112233;
  r.lampBrightness = 1.5f;
  r.lightDirection[0] = 0;
  r.lightDirection[1] = 0.6f;
  r.lightDirection[2] = 0.8f;
  r.frameX = 40;
  r.frameY = 50;
  r.frameWidth = 640;
  r.frameHeight = 480;
  return r;
}

// Supplies an empty folder and a path inside it. The file itself does not exist until a test makes
// it.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/config_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    file = (dir / "test.CFG").string();
  }
  void TearDown() override {
    // The program path outlives a test; clearing it keeps one test's path from naming files in the
    // next.
    SetProgramPath(nullptr);
    fs::remove_all(dir);
  }

  void WriteBytes(const std::vector<unsigned char>& bytes) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::vector<unsigned char> ReadBytes() const {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Loads as the start-up does: the record's own version bytes are the expected prefix.
  uint32_t Load(ConfigRecord& record, uint8_t flags = 0) const {
    // The expected prefix lies inside the record being filled. The file must be judged against the
    // old bytes: compared after loading, another version would match itself and 0x20 would never
    // be reported.
    return AccessConfigFile(file.c_str(), &record, sizeof record, record.version, 8, flags);
  }

  fs::path dir;
  std::string file;
};

TEST_F(ConfigFile, DefaultsAreTheBuiltInRecord) {
  // The version is a field of 8 bytes, text padded with zeros, so all 8 are compared and not just
  // the text.
  const unsigned char version[8] = {'1', '.', '0', '0', '.', '3', 0, 0};
  EXPECT_EQ(std::memcmp(DefaultConfig.version, version, 8), 0);
  EXPECT_EQ(DefaultConfig.reserved, 0);
  EXPECT_EQ(DefaultConfig.optionFlag, 1);
  EXPECT_EQ(DefaultConfig.backgroundColour, 0x00807060u);
  EXPECT_EQ(DefaultConfig.lampBrightness, 1.0f);
  EXPECT_EQ(DefaultConfig.lightDirection[0], 15.0f);
  EXPECT_EQ(DefaultConfig.lightDirection[1], 15.0f);
  EXPECT_EQ(DefaultConfig.lightDirection[2], 20.0f);
  // The four values joined with OR give 0 only if each of them is 0.
  EXPECT_EQ(DefaultConfig.frameX | DefaultConfig.frameY | DefaultConfig.frameWidth |
                DefaultConfig.frameHeight, 0);
  EXPECT_EQ(Bytes(TheConfig), Bytes(DefaultConfig)) << "the record in use starts as the defaults";
}

TEST_F(ConfigFile, WritesTheRecordAndReadsItBack) {
  ConfigRecord saved = Saved();
  // Flag 1 writes. A write has no version to expect, hence the null prefix of length 0.
  ASSERT_EQ(AccessConfigFile(file.c_str(), &saved, sizeof saved, nullptr, 0, 1), 0u);
  EXPECT_EQ(ReadBytes(), Bytes(saved));
  ConfigRecord loaded = DefaultConfig;
  EXPECT_EQ(Load(loaded), 0u);
  EXPECT_EQ(Bytes(loaded), Bytes(saved));
  // Any of the low four flag bits writes; rewriting truncates.
  ConfigRecord again = DefaultConfig;
  ASSERT_EQ(AccessConfigFile(file.c_str(), &again, sizeof again, nullptr, 0, 0x08), 0u);
  EXPECT_EQ(ReadBytes(), Bytes(DefaultConfig));
}

TEST_F(ConfigFile, ReadsOnlyAWholeFileOfTheRightVersion) {
  std::vector<unsigned char> good = Bytes(Saved());
  std::vector<unsigned char> otherVersion = good;
  // Index 5 is the last character of "1.00.3", so this file claims version 1.00.4.
  otherVersion[5] = '4';
  std::vector<unsigned char> shorter(good.begin(), good.end() - 1);
  std::vector<unsigned char> longer = good;
  // The extra byte has a value of its own so that it would show up if it reached the record.
  longer.push_back(0xAB);
  std::vector<unsigned char> shortLoaded = good;
  // What an accepted file of 51 bytes must give: its own bytes, then zero for the one that is
  // missing.
  shortLoaded.back() = 0;
  // Here flags are the differences the caller accepts and result the differences found. The record
  // is filled only if all those found are accepted: a short file of another version gives 0x10 |
  // 0x20 = 0x30, so accepting 0x10 alone still leaves the defaults.
  struct Case {
    const char* name;
    std::vector<unsigned char> file;
    uint8_t flags;
    uint32_t result;
    std::vector<unsigned char> record;  // afterwards
  };
  const std::vector<unsigned char> defaults = Bytes(DefaultConfig);
  const Case cases[] = {
      {"exact file", good, 0, 0, good},
      {"51 bytes", shorter, 0, 0x10, defaults},
      {"53 bytes", longer, 0, 0x10, defaults},
      {"empty file", {}, 0, 0x10, defaults},
      {"another version", otherVersion, 0, 0x20, defaults},
      {"51 bytes accepted, zero-filled", shorter, 0x10, 0x10, shortLoaded},
      {"53 bytes accepted, cut", longer, 0x10, 0x10, good},
      {"another version accepted", otherVersion, 0x20, 0x20, otherVersion},
      {"short and another version, length accepted only", std::vector<unsigned char>(
           otherVersion.begin(), otherVersion.end() - 1), 0x10, 0x30, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(c.file);
    // A fresh record for each case, so that what one case loaded cannot pass for the result of the
    // next.
    ConfigRecord record = DefaultConfig;
    EXPECT_EQ(Load(record, c.flags), c.result);
    EXPECT_EQ(Bytes(record), c.record);
  }
}

TEST_F(ConfigFile, IgnoresWhatIsNotARegularFile) {
  ConfigRecord record = DefaultConfig;
  EXPECT_EQ(Load(record), ConfigNotOpened) << "missing";
  EXPECT_EQ(AccessConfigFile(dir.c_str(), &record, sizeof record, record.version, 8, 0),
            ConfigNotOpened)
      << "a directory";
  // Flags 0x30 accept any length and version, so only the check for a regular file can turn this
  // device away; it would deliver zeros without end.
  EXPECT_EQ(AccessConfigFile("/dev/zero", &record, sizeof record, record.version, 8, 0x30),
            ConfigNotOpened)
      << "a device";
  EXPECT_EQ(Bytes(record), Bytes(DefaultConfig));
}

// A named pipe in the file's place would hold a plain open until someone opens the other
// end: neither the start-up read nor the shut-down write may wait for that.
TEST_F(ConfigFile, NeverWaitsForANamedPipe) {
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  ConfigRecord record = DefaultConfig;
  auto access = [&](uint8_t flags) {
    const bool writing = flags == 1;
    return AccessConfigFile(file.c_str(), &record, sizeof record, writing ? nullptr : record.version,
                            writing ? 0 : 8, flags);
  };
  // In turn a strict read, a read that accepts any length and version, and a write.
  for (uint8_t flags : {uint8_t{0}, uint8_t{0x30}, uint8_t{1}}) {
    // The call runs on a thread of its own, so that one that hangs becomes a reported failure and
    // does not stop the whole test run.
    std::future<uint32_t> result = std::async(std::launch::async, access, flags);
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      // Release the waiting call by opening the other end, then report.
      const int other = open(file.c_str(), (flags == 1 ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
      // The call uses the shared record, and the future's destructor would block until it ended,
      // so it has to return before the loop goes on.
      result.wait();
      if (other >= 0) close(other);
      ADD_FAILURE() << "waited for the pipe with flags " << int(flags);
      continue;
    }
    EXPECT_EQ(result.get(), ConfigNotOpened) << "flags " << int(flags);
  }
  EXPECT_EQ(Bytes(record), Bytes(DefaultConfig));
}

TEST_F(ConfigFile, ReadsAtMostTheRecordFromAHugeFile) {
  {
    std::ofstream out(file, std::ios::binary);
    std::vector<unsigned char> good = Bytes(Saved());
    out.write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
  }
  // The size is 2 to the power 32, which would read as 0 if it were cut to 32 bits.
  fs::resize_file(file, 1ll << 32);  // sparse: 4 GiB of zeros after the record
  ConfigRecord record = DefaultConfig;
  EXPECT_EQ(Load(record), 0x10u);
  EXPECT_EQ(Bytes(record), Bytes(DefaultConfig));
  // With the length accepted, the first 52 bytes are loaded and none of the zeros behind them.
  EXPECT_EQ(Load(record, 0x10), 0x10u);
  EXPECT_EQ(Bytes(record), Bytes(Saved()));
}

TEST_F(ConfigFile, RejectsArgumentsThatWouldLeaveTheRecord) {
  // A valid file is in place, so a refusal below can come only from the arguments.
  WriteBytes(Bytes(Saved()));
  ConfigRecord record = DefaultConfig;
  // Longer than the record, so that a prefix length of 53 stays inside this array and breaks only
  // the rule that a prefix must fit the record.
  char prefix[60] = "1.00.3";
  struct Case {
    const char* name;
    void* record;
    int32_t size;
    const void* prefix;
    int32_t prefixLength;
    uint8_t flags;
  };
  const Case cases[] = {
      {"no record", nullptr, 52, prefix, 8, 0},
      {"record size 0", &record, 0, prefix, 0, 0},
      {"negative record size", &record, -52, prefix, 8, 0},
      {"prefix longer than the record", &record, 52, prefix, 53, 0x30},
      {"negative prefix length", &record, 52, prefix, -1, 0},
      {"no prefix for a prefix length", &record, 52, nullptr, 8, 0},
      {"write without a record", nullptr, 52, nullptr, 0, 1},
      {"write of a negative size", &record, -1, nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccessConfigFile(file.c_str(), c.record, c.size, c.prefix, c.prefixLength, c.flags),
              ConfigBadArguments)
        << c.name;
  }
  EXPECT_EQ(Bytes(record), Bytes(DefaultConfig));
  EXPECT_EQ(ReadBytes(), Bytes(Saved())) << "no write happened";
  // A smaller record with a prefix as long as itself is fine.
  char small[8] = {};
  // The file has 52 bytes and the record 8, hence the length bit 0x10, which the flags accept. The
  // prefix covers the entire record, the largest length allowed.
  EXPECT_EQ(AccessConfigFile(file.c_str(), small, 8, prefix, 8, 0x10), 0x10u);
  EXPECT_EQ(std::memcmp(small, "1.00.3\0\0", 8), 0);
}

TEST_F(ConfigFile, ReportsWritesThatFail) {
  ConfigRecord record = DefaultConfig;
  std::string missingDir = (dir / "no such folder" / "test.CFG").string();
  // A write does not create missing folders; it reports that the file could not be opened.
  EXPECT_EQ(AccessConfigFile(missingDir.c_str(), &record, 52, nullptr, 0, 1), ConfigNotOpened);
  EXPECT_EQ(AccessConfigFile(dir.c_str(), &record, 52, nullptr, 0, 1), ConfigNotOpened)
      << "a directory";
  // A device in the file's place is neither written nor replaced.
  EXPECT_EQ(AccessConfigFile("/dev/full", &record, 52, nullptr, 0, 1), ConfigNotOpened);
  // Replacing the file by a new one, as is done for a link, would have turned the device into a
  // regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Someone placed a link named like the settings file in the folder the program starts in:
// the write replaces the link and leaves the file it points to alone.
TEST_F(ConfigFile, AWriteReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path theirs = dir / "their file";
  {
    std::ofstream out(theirs, std::ios::binary);
    out << "a file of the person's own, longer than a settings record: "
        << std::string(200, 'x');
  }
  // The size is enough to notice a write through the link: the text is over 200 bytes long, a
  // record only 52.
  const uintmax_t size = fs::file_size(theirs);
  fs::create_symlink(theirs, file);
  ConfigRecord saved = Saved();
  EXPECT_EQ(AccessConfigFile(file.c_str(), &saved, sizeof saved, nullptr, 0, 1), 0u);
  EXPECT_EQ(fs::file_size(theirs), size) << "the link's target was written";
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(ReadBytes(), Bytes(saved));
}

// A write that cannot finish (a full disk, the process killed half-way) keeps the settings
// saved last time, and leaves nothing else behind.
TEST_F(ConfigFile, AWriteThatCannotFinishKeepsTheOldFile) {
  WriteBytes(Bytes(Saved()));
  // A limit of 20 bytes is below the 52 of the record, so the write starts but cannot finish. The
  // result is passed out as an int, hence the casts here and below.
  const int result = RunWithFileSizeLimit(20, [this] {
    ConfigRecord record = DefaultConfig;
    return static_cast<int>(AccessConfigFile(file.c_str(), &record, sizeof record, nullptr, 0, 1));
  });
  EXPECT_EQ(result, static_cast<int>(ConfigShortWrite));
  EXPECT_EQ(ReadBytes(), Bytes(Saved()));
  // The one entry left is the settings file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "a temporary file was left";
}

TEST_F(ConfigFile, NamesTheFileAfterTheProgram) {
  // The name is what follows the last slash or backslash, less its last extension, plus ".CFG"; a
  // drive letter is kept in front. So "a\\b/c.d.e" becomes "c.d.e", then "c.d", then "c.d.CFG". A
  // leading dot starts no extension, "12:" is too long for a drive, and where no usable name
  // remains QUORB is taken.
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/usr/bin/quorb", "quorb.CFG"},
      {"C:\\APPS\\QUORB.EXE", "C:QUORB.CFG"},
      {"C:/apps/quorb.exe", "C:quorb.CFG"},
      {"D:QUORB.EXE", "D:QUORB.CFG"},
      {"quorb", "quorb.CFG"},
      {"./build/app/quorb.bin", "quorb.CFG"},
      {"/opt/my.app/quorb", "quorb.CFG"},
      {"a\\b/c.d.e", "c.d.CFG"},
      {"/home/x/.hidden", ".hidden.CFG"},
      {"12:00", "12:00.CFG"},
      {"", "QUORB.CFG"},
      {nullptr, "QUORB.CFG"},
      {"C:", "C:QUORB.CFG"},
      {"/usr/bin/", "QUORB.CFG"},
      {"/usr/bin/..", "QUORB.CFG"},
  };
  for (const Case& c : cases) {
    // A null path cannot be printed as a string, so the message names it in words.
    EXPECT_EQ(ConfigFileName(c.path), c.name) << (c.path ? c.path : "null");
  }
}

TEST_F(ConfigFile, NoPathMeansTheKeptProgramPath) {
  // The file is created in the current folder, so the test moves into its own one. It must move
  // back before TearDown removes that folder.
  fs::path before = fs::current_path();
  fs::current_path(dir);
  // Only the last part of this path counts: its folder does not have to exist, and nothing is
  // written there.
  SetProgramPath("/somewhere/else/clockview.exe");
  ConfigRecord saved = Saved();
  EXPECT_EQ(AccessConfigFile(nullptr, &saved, 52, nullptr, 0, 1), 0u);
  EXPECT_TRUE(fs::exists(dir / "clockview.CFG"));
  ConfigRecord loaded = DefaultConfig;
  EXPECT_EQ(AccessConfigFile(nullptr, &loaded, 52, loaded.version, 8, 0), 0u);
  EXPECT_EQ(Bytes(loaded), Bytes(saved));
  // With the kept path cleared, the same call falls back to the built-in name.
  SetProgramPath(nullptr);
  EXPECT_EQ(AccessConfigFile(nullptr, &saved, 52, nullptr, 0, 1), 0u);
  EXPECT_TRUE(fs::exists(dir / FallbackConfigName));
  fs::current_path(before);
}

}  // namespace
