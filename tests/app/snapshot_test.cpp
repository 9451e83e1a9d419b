// Runs the quorb-snapshot program as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/snapshot/snapshot_options.h"
#include "tests/platform/dos/address_space_limit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SnapshotTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("quorb-snapshot-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the test's directory with the arguments; with a limit, in at most
  // that many kilobytes of address space (as "ulimit -v" gives it).
  ProgramRun RunSnapshot(const std::vector<std::string>& args, long addressSpaceLimit = 0) {
    std::vector<char*> argv;
    std::string program = QUORB_SNAPSHOT_PROGRAM;
    std::string shell = "/bin/sh", option = "-c";
    std::string limited = "ulimit -v " + std::to_string(addressSpaceLimit) + " && exec \"$0\" \"$@\"";
    if (addressSpaceLimit > 0) {
      argv.push_back(shell.data());
      argv.push_back(option.data());
      argv.push_back(limited.data());
    }
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outPath = dir_ / "stdout.txt";
    const fs::path errPath = dir_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The program writes its default file into the current directory: the test's own.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
  }

  fs::path dir_;
};

// Width and height from the PNG header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  auto word = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(SnapshotTest, WritesAPngOfTheWindowSizeAndTheSameBytesForTheSameArguments) {
  ProgramRun first = RunSnapshot({"--size", "200x150", "--time", "10:08:30", "--out", "a.png"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("a.png"), std::string::npos) << first.out;
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;
  EXPECT_TRUE(first.err.empty()) << first.err;
  ProgramRun second = RunSnapshot({"--time", "10:08:30", "--size", "200x150", "--out", "b.png"});
  ASSERT_EQ(second.exitCode, 0) << second.err;

  const std::string a = ReadFile(dir_ / "a.png");
  const std::string b = ReadFile(dir_ / "b.png");
  ASSERT_GT(a.size(), 33u);
  EXPECT_EQ(a.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(PngSize(a), (std::pair<uint32_t, uint32_t>{200, 150}));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.find("tIME"), std::string::npos);
}

TEST_F(SnapshotTest, PictureFollowsTheTimeLevelAndView) {
  auto picture = [&](std::vector<std::string> args, const std::string& name) {
    args.insert(args.end(), {"--size", "160x120", "--out", name});
    ProgramRun run = RunSnapshot(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadFile(dir_ / name);
  };
  const std::string base = picture({"--time", "10:08:30"}, "base.png");
  ASSERT_FALSE(base.empty());
  // In an even minute the first tick moves nothing but the hands.
  EXPECT_EQ(picture({"--time", "10:08:45"}, "same.png"), base);
  EXPECT_NE(picture({"--time", "04:40:30"}, "hands.png"), base);
  // In an odd minute the first tick also spins the tick ring by the second.
  const std::string odd = picture({"--time", "10:09:30"}, "odd.png");
  EXPECT_NE(picture({"--time", "10:09:45"}, "spun.png"), odd);
  EXPECT_NE(picture({"--time", "10:08:30", "--level", "quarter"}, "quarter.png"), base);
  EXPECT_NE(picture({"--time", "10:08:30", "--view", "0,0,0"}, "top.png"), base);
  EXPECT_EQ(picture({"--time", "10:08:30", "--view", "15,-15,0"}, "startup.png"), base);
}

TEST_F(SnapshotTest, AcceptsWindowHeightsUpToTheTallestSurface) {
  for (const char* size : {"64x1", "64x1280", "64x1281", "40x8192"}) {
    ProgramRun run = RunSnapshot({"--size", size, "--time", "10:08:30", "--out", "tall.png"});
    ASSERT_EQ(run.exitCode, 0) << size << ": " << run.err;
    const std::string shown(size);
    const auto cross = shown.find('x');
    EXPECT_EQ(PngSize(ReadFile(dir_ / "tall.png")),
              (std::pair<uint32_t, uint32_t>{std::stoul(shown.substr(0, cross)),
                                             std::stoul(shown.substr(cross + 1))}))
        << size;
  }
}

TEST_F(SnapshotTest, DefaultsToAStartUpViewOf640x480InQuorbPng) {
  ProgramRun run = RunSnapshot({});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(PngSize(ReadFile(dir_ / "quorb.png")), (std::pair<uint32_t, uint32_t>{640, 480}));
}

TEST_F(SnapshotTest, BadArgumentsGiveOneUsageLineAndExitCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "0x10"},
      {"--size", "10x0"},
      {"--size", "8193x10"},
      {"--size", "100x8193"},
      {"--size", "8193x8193"},
      {"--size", "100"},
      {"--size", "axb"},
      {"--size", "-5x10"},
      {"--size", "99999999999x1"},
      {"--time", "24:00:00"},
      {"--time", "12:60:00"},
      {"--time", "12:00:60"},
      {"--time", "1:2"},
      {"--time", "12:00:00x"},
      {"--view", "1,2"},
      {"--view", "1,2,3,4"},
      {"--view", "a,b,c"},
      {"--view", "nan,0,0"},
      {"--view", "1e39,0,0"},
      {"--view", "1, 2,3"},
      {"--level", "half"},
      {"--out", ""},
      {"--bogus"},
      {"picture.png"},
      {"--size"},
      {"--out"},
      {"--time", "10:08:30", "--level"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "'" + a + "' ";
    ProgramRun run = RunSnapshot(args);
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_NE(run.err.find("usage: quorb-snapshot"), std::string::npos) << shown << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    EXPECT_TRUE(run.out.empty()) << shown;
  }
  EXPECT_FALSE(fs::exists(dir_ / "quorb.png"));
}

TEST_F(SnapshotTest, HelpAndVersionPrintAndWriteNoPicture) {
  ProgramRun help = RunSnapshot({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.err.empty()) << help.err;
  EXPECT_EQ(help.out.rfind("usage: quorb-snapshot", 0), 0u) << help.out;
  // Each option with its unit, range and default.
  const std::string sizeRange =
      "W 1.." + std::to_string(MaxSnapshotWidth) + ", H 1.." + std::to_string(MaxSnapshotHeight);
  const std::vector<std::string> texts = {"--size WxH",
                                          "pixels",
                                          sizeRange,
                                          "default 640x480",
                                          "--time HH:MM:SS",
                                          "00:00:00..23:59:59",
                                          "current local time",
                                          "--view AX,AY,AZ",
                                          "degrees",
                                          "default 15,-15,0",
                                          "--level full|quarter",
                                          "default full",
                                          "--out FILE",
                                          "default quorb.png",
                                          "--version",
                                          "Exit codes"};
  for (const std::string& text : texts) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(RunSnapshot({"-h"}).out, help.out);
  EXPECT_EQ(RunSnapshot({"--size", "10x10", "--help"}).out, help.out);

  ProgramRun version = RunSnapshot({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "quorb-snapshot 1.00.3\n");
  EXPECT_TRUE(version.err.empty()) << version.err;
  EXPECT_FALSE(fs::exists(dir_ / "quorb.png"));
}

// Too little memory for the picture: one line and exit code 1, never an abort, and no file.
TEST_F(SnapshotTest, TooLittleMemoryForThePictureFailsWithOneLineAndCodeOne) {
  if (AddressSpaceIsReserved) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
  for (const long limit : {400000L, 600000L, 900000L}) {
    SCOPED_TRACE(limit);
    ProgramRun run = RunSnapshot({"--size", "8192x8192", "--time", "10:08:30"}, limit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("quorb-snapshot: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "quorb.png"));
  }
}

TEST_F(SnapshotTest, UnwritableOutputFailsWithCodeOne) {
  ProgramRun run = RunSnapshot({"--size", "64x48", "--out", "missing-folder/x.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("missing-folder/x.png"), std::string::npos) << run.err;
}

}  // namespace
