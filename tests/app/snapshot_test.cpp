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

#include <png.h>

#include "app/snapshot/snapshot_options.h"
#include "tests/platform/dos/address_space_limit.h"
#include "scene/vox_writer.h"

// Runs the snapshot program as a child process and judges it by its exit code, its two output
// streams and the PNG files it leaves behind. RunSnapshot spawns the program with the test's own
// directory as the current one, waits for it and hands the results back in a ProgramRun, so
// relative file names in the arguments are looked for under dir_ afterwards. The model tests first
// write box.vox there, then decode the pictures with ReadPng and measure the drawn part with
// CoveredBy and Hue. The test of the turntable's frame names calls its function directly and
// starts no process.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  // Stays -1 when the program could not be started, a value that neither an exit status nor 128
  // plus a signal number can give.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file that is missing or cannot be opened gives an empty string, so a test that compares two
// files must first check that one of them has content.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SnapshotTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::path(testing::TempDir()) /
           ("quorb-snapshot-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached TearDown, and a later process can get the same id, so
    // leftovers go first. Several tests check that a file does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the test's directory with the arguments; with a limit, in at most
  // that many kilobytes of address space (as "ulimit -v" gives it).
  ProgramRun RunSnapshot(const std::vector<std::string>& args, long addressSpaceLimit = 0) {
    // argv only points into the strings below, so program, shell, option, limited and copies must
    // live, unchanged, until posix_spawn has returned.
    std::vector<char*> argv;
    std::string program = QUORB_SNAPSHOT_PROGRAM;
    std::string shell = "/bin/sh", option = "-c";
    // The shell lowers its own limit and then replaces itself with the program, which inherits the
    // limit and keeps the process id that is waited for. "$0" is the program and "$@" its
    // arguments, quoted so that an empty one or one with a space arrives whole. If the limit
    // cannot be set, && keeps the program from running without it.
    std::string limited = "ulimit -v " + std::to_string(addressSpaceLimit) + " && exec \"$0\" \"$@\"";
    if (addressSpaceLimit > 0) {
      argv.push_back(shell.data());
      argv.push_back(option.data());
      argv.push_back(limited.data());
    }
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    // The pointers are taken once the vector is complete. Adding to copies later could move the
    // strings and leave argv pointing at freed memory.
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The streams go to files instead of pipes, so the child cannot block on a full pipe while
    // this process only waits. Each run truncates them, so a second run in the same test starts
    // with empty files.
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
    // The current directory belongs to the whole process and the child inherits it at the spawn.
    // It is put back below, whether or not the spawn succeeded.
    fs::current_path(dir_);
    pid_t pid = 0;
    ProgramRun run;
    // posix_spawn returns 0 or an error number. On an error there is no child to wait for, and run
    // keeps its exit code of -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A death by signal is reported as a shell would: an abort, signal 6, gives 134. A crash
      // therefore cannot pass for the program's own exit codes 0, 1 and 2.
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
  // PNG stores numbers with the high byte first. The cast to uint8_t comes before the widening
  // because char may be signed: 200 is stored as 00 00 00 C8, and a signed C8 would widen to
  // FFFFFFC8.
  auto word = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  // The signature takes 8 bytes, and the header chunk's length and type 4 each, so the width
  // starts at byte 16 and the height at 20. The string must hold at least 24 bytes.
  return {word(16), word(20)};
}

TEST_F(SnapshotTest, WritesAPngOfTheWindowSizeAndTheSameBytesForTheSameArguments) {
  ProgramRun first = RunSnapshot({"--size", "200x150", "--time", "10:08:30", "--out", "a.png"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("a.png"), std::string::npos) << first.out;
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;
  EXPECT_TRUE(first.err.empty()) << first.err;
  // The options come in another order here, so the comparison below also shows that their order
  // does not matter.
  ProgramRun second = RunSnapshot({"--time", "10:08:30", "--size", "200x150", "--out", "b.png"});
  ASSERT_EQ(second.exitCode, 0) << second.err;

  const std::string a = ReadFile(dir_ / "a.png");
  const std::string b = ReadFile(dir_ / "b.png");
  // The signature (8 bytes) and the complete header chunk (4 + 4 + 13 + 4 = 25) make 33, so a
  // larger file holds more than a header. This also keeps two empty files from comparing equal.
  ASSERT_GT(a.size(), 33u);
  EXPECT_EQ(a.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(PngSize(a), (std::pair<uint32_t, uint32_t>{200, 150}));
  EXPECT_EQ(a, b);
  // tIME is PNG's chunk for the time of the last change; with it, equal arguments would give
  // different bytes from one second to the next.
  EXPECT_EQ(a.find("tIME"), std::string::npos);
}

TEST_F(SnapshotTest, PictureFollowsTheTimeLevelAndView) {
  // args is taken by value because the size and the output name are appended to it. A failed run
  // is reported here but still returns, usually with an empty string.
  auto picture = [&](std::vector<std::string> args, const std::string& name) {
    args.insert(args.end(), {"--size", "160x120", "--out", name});
    ProgramRun run = RunSnapshot(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadFile(dir_ / name);
  };
  const std::string base = picture({"--time", "10:08:30"}, "base.png");
  // Without this check two failed runs would both give empty strings, and the comparisons for
  // equality below would pass.
  ASSERT_FALSE(base.empty());
  // In an even minute the first tick moves nothing but the hands.
  EXPECT_EQ(picture({"--time", "10:08:45"}, "same.png"), base);
  // Minute 40 is even as well, so the tick ring stays where it is in base and the hands make the
  // difference.
  EXPECT_NE(picture({"--time", "04:40:30"}, "hands.png"), base);
  // In an odd minute the first tick also spins the tick ring by the second.
  const std::string odd = picture({"--time", "10:09:30"}, "odd.png");
  EXPECT_NE(picture({"--time", "10:09:45"}, "spun.png"), odd);
  EXPECT_NE(picture({"--time", "10:08:30", "--level", "quarter"}, "quarter.png"), base);
  EXPECT_NE(picture({"--time", "10:08:30", "--view", "0,0,0"}, "top.png"), base);
  // Giving the default view explicitly must lead to the same bytes as leaving the option out.
  EXPECT_EQ(picture({"--time", "10:08:30", "--view", "15,-15,0"}, "startup.png"), base);
}

TEST_F(SnapshotTest, AcceptsWindowHeightsUpToTheTallestSurface) {
  // The heights run from 1, the least allowed, to 8192, the most; the next test has 8193 refused.
  // All runs write the same file, so the size read back also shows that this run replaced it.
  for (const char* size : {"64x1", "64x1280", "64x1281", "40x8192"}) {
    ProgramRun run = RunSnapshot({"--size", size, "--time", "10:08:30", "--out", "tall.png"});
    ASSERT_EQ(run.exitCode, 0) << size << ": " << run.err;
    const std::string shown(size);
    // The expected size is cut from the argument itself: "64x1281" has its x at index 2, which
    // gives 64 and 1281.
    const auto cross = shown.find('x');
    EXPECT_EQ(PngSize(ReadFile(dir_ / "tall.png")),
              (std::pair<uint32_t, uint32_t>{std::stoul(shown.substr(0, cross)),
                                             std::stoul(shown.substr(cross + 1))}))
        << size;
  }
}

TEST_F(SnapshotTest, DefaultsToAStartUpViewOf640x480InQuorbPng) {
  // Without --time the picture depends on the current time, so only its size can be checked here.
  ProgramRun run = RunSnapshot({});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(PngSize(ReadFile(dir_ / "quorb.png")), (std::pair<uint32_t, uint32_t>{640, 480}));
}

TEST_F(SnapshotTest, BadArgumentsGiveOneUsageLineAndExitCodeTwo) {
  // The sizes lie just outside 1..8192 on both sides, or are too long for 32 bits. 1e39 is beyond
  // the range of a float, whose largest value is about 3.4e38. Others have a part too few or too
  // many, trailing characters, or an option at the end without its value, once after a valid
  // option.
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
      {"--background", "12345"},
      {"--background", "12345g"},
      {"--background", "opaque"},
      {"--turntable", "0"},
      {"--turntable", "361"},
      {"--turntable", "x"},
      {"--model", ""},
      {"--model"},
  };
  for (const auto& args : cases) {
    std::string shown;
    // Each argument is quoted so that an empty one still shows in a failure message.
    for (const auto& a : args) shown += "'" + a + "' ";
    ProgramRun run = RunSnapshot(args);
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_NE(run.err.find("usage: quorb-snapshot"), std::string::npos) << shown << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    EXPECT_TRUE(run.out.empty()) << shown;
  }
  // No refused call may fall back on the default output. One check after the loop is enough,
  // because nothing in between deletes files.
  EXPECT_FALSE(fs::exists(dir_ / "quorb.png"));
}

TEST_F(SnapshotTest, HelpAndVersionPrintAndWriteNoPicture) {
  ProgramRun help = RunSnapshot({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.err.empty()) << help.err;
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with the usage line.
  EXPECT_EQ(help.out.rfind("usage: quorb-snapshot", 0), 0u) << help.out;
  // Each option with its unit, range and default.
  const std::string sizeRange =
      "W 1.." + std::to_string(MaxSnapshotWidth) + ", H 1.." + std::to_string(MaxSnapshotHeight);
  // The size range is built from the program's own limits, so changing a limit without changing
  // the help text fails here.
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
  // A valid option before --help changes nothing: the help is printed and, as the last check of
  // this test shows, no picture is written.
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
  // At four bytes a pixel, 8192 x 8192 takes 262,144 kilobytes, so these limits have room for at
  // most one, two and three such buffers. The allocation that fails can thus be a different one
  // for each limit.
  for (const long limit : {400000L, 600000L, 900000L}) {
    SCOPED_TRACE(limit);
    ProgramRun run = RunSnapshot({"--size", "8192x8192", "--time", "10:08:30"}, limit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("quorb-snapshot: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("memory"), std::string::npos) << run.err;
    // An unfinished picture must not stay behind either. A file left by one limit would also fail
    // the check for the next.
    EXPECT_FALSE(fs::exists(dir_ / "quorb.png"));
  }
}

TEST_F(SnapshotTest, UnwritableOutputFailsWithCodeOne) {
  ProgramRun run = RunSnapshot({"--size", "64x48", "--out", "missing-folder/x.png"});
  EXPECT_EQ(run.exitCode, 1);
  // The folder is not created on the way, and the message has to name the path as it was given.
  EXPECT_NE(run.err.find("missing-folder/x.png"), std::string::npos) << run.err;
}

// A picture read back: RGBA bytes, top row first.
struct Picture {
  // A width of 0 marks a picture that could not be read. Otherwise rgba holds exactly 4 * width *
  // height bytes.
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  uint32_t Colour(uint32_t x, uint32_t y) const {
    // The cast makes the product a size_t, so it cannot wrap at 32 bits. In a picture 300 wide,
    // the pixel at x 2, y 1 starts at byte 4 * (300 + 2) = 1208. Neither x nor y is checked
    // against the size.
    const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
    // Red, green and blue are packed as 0xRRGGBB, the layout of the colour constants below; alpha
    // is left out and has to be asked for separately.
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  uint8_t Alpha(uint32_t x, uint32_t y) const {
    return rgba[4 * (static_cast<size_t>(y) * width + x) + 3];
  }
};

// Any failure gives an empty Picture, so callers check the width before they touch a pixel.
Picture ReadPng(const fs::path& path) {
  Picture picture;
  png_image image{};
  // libpng's simplified interface refuses an image whose version is not set, so this comes before
  // the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  // The format must be chosen between the two calls: the first fills in the size of the picture,
  // and PNG_IMAGE_SIZE depends on both size and format.
  image.format = PNG_FORMAT_RGBA;
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // The buffer already has its full size here, so a fresh Picture is returned rather than one with
  // bytes but no width. The row stride of 0 asks for rows packed without gaps, as Colour and Alpha
  // expect.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return Picture{};
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// The colour the program fills with when no --background is given. CoveredBy relies on it to tell
// drawn pixels from empty ones.
constexpr uint32_t Background = 0x807060;
// Red's strong channel equals blue's (C0), and so do the weak ones (20). The comparison of the two
// lit faces needs this, so change both colours together.
constexpr uint32_t Red = 0xC03020;
constexpr uint32_t Blue = 0x2050C0;

// The box around the pixels that are not the background (or, with alpha, not transparent).
struct Covered {
  // The box starts inside out, so the first drawn pixel sets all four edges. If nothing is drawn
  // the width stays far below zero and fails the size checks.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  // Both edges belong to the box: columns 70 to 229 are 160 pixels.
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};
Covered CoveredBy(const Picture& picture, bool byAlpha = false) {
  Covered box;
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      // A transparent picture has to be measured by alpha, since its clear pixels need not have
      // the background's colour.
      const bool drawn = byAlpha ? picture.Alpha(x, y) != 0 : picture.Colour(x, y) != Background;
      if (!drawn) continue;
      box.left = std::min(box.left, int(x));
      box.right = std::max(box.right, int(x));
      box.top = std::min(box.top, int(y));
      box.bottom = std::max(box.bottom, int(y));
    }
  }
  return box;
}

class SnapshotModelTest : public SnapshotTest {
 protected:
  // A box 24 wide (x), 10 deep (y) and 16 high (z): red where x < 12, blue from there on.
  void SetUp() override {
    // The base class makes dir_, so it has to run before box.vox is written there.
    SnapshotTest::SetUp();
    VoxWriterScene scene;
    VoxWriterModel model;
    model.size = {24, 10, 16};
    for (uint8_t z = 0; z < 16; ++z)
      for (uint8_t y = 0; y < 10; ++y)
        for (uint8_t x = 0; x < 24; ++x) model.voxels.push_back({x, y, z, uint8_t(x < 12 ? 1 : 2)});
    scene.models.push_back(model);
    scene.hasPalette = true;
    scene.palette[1] = Red;
    scene.palette[2] = Blue;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // model.
    ASSERT_TRUE(WriteVoxFile((dir_ / "box.vox").string(), scene));
  }

  Picture Render(std::vector<std::string> args, const std::string& name) {
    // box.vox and the output name are relative and resolve in the test's directory, where
    // RunSnapshot starts the program.
    args.insert(args.end(), {"--model", "box.vox", "--size", "300x240", "--out", name});
    ProgramRun run = RunSnapshot(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadPng(dir_ / name);
  }
};

// Which of the two colours a pixel leans to.
char Hue(uint32_t colour) {
  const int red = colour >> 16 & 0xFF, blue = colour & 0xFF;
  // The margin of 40 keeps shades that are nearly grey out of both classes: the background
  // 0x807060 has 128 against 96, a difference of 32, and gives '?'.
  return red > blue + 40 ? 'r' : blue > red + 40 ? 'b' : '?';
}

TEST_F(SnapshotModelTest, FrontSideAndTopShowTheBoxsSilhouetteFittedToTwoThirds) {
  // 240 is the smaller side: the largest extent, 24, spans 160 pixels at the fit's zoom.
  const double zoom = 160.0 / 24.0;
  const struct {
    const char* view;
    double width, height;  // in voxels
  } cases[] = {{"0,0,0", 24, 16}, {"0,90,0", 10, 16}, {"90,0,0", 24, 10}};
  for (const auto& c : cases) {
    const Picture picture = Render({"--view", c.view}, std::string("view") + c.view + ".png");
    ASSERT_EQ(picture.width, 300u) << c.view;
    const Covered box = CoveredBy(picture);
    EXPECT_NEAR(box.Width(), c.width * zoom, 4.0) << c.view;
    EXPECT_NEAR(box.Height(), c.height * zoom, 4.0) << c.view;
    // The model's centre is the pivot, in the middle of the window; each voxel's splat reaches
    // one zoom to the right of and above its place, which moves the picture by half of it.
    EXPECT_NEAR((box.left + box.right) / 2.0, 150.0, zoom / 2 + 1.5) << c.view;
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 120.0, zoom / 2 + 1.5) << c.view;
  }
}

TEST_F(SnapshotModelTest, TheColoursMeetAtTheirBorderWithoutAShadeBetween) {
  // From the front, x to the right: red on the left, blue on the right, one change per row.
  const Picture picture = Render({"--view", "0,0,0"}, "front.png");
  const Covered box = CoveredBy(picture);
  // The inset of 8 pixels is a little more than one voxel and skips the silhouette's edge. Steps
  // of 7 rows, also about a voxel, visit the height layer by layer.
  for (int y = box.top + 8; y <= box.bottom - 8; y += 7) {
    std::string hues;
    for (int x = box.left + 8; x <= box.right - 8; ++x) {
      const char hue = Hue(picture.Colour(x, y));
      // Equal neighbours collapse into one letter, so a clean border reads "rb", while a mixed
      // pixel between the colours would give "r?b".
      if (hues.empty() || hues.back() != hue) hues += hue;
    }
    EXPECT_EQ(hues, "rb") << "row " << y;
  }
  // The two faces are lit alike: the same light on both sides of the border.
  const uint32_t left = picture.Colour(box.left + 20, (box.top + box.bottom) / 2);
  const uint32_t right = picture.Colour(box.right - 20, (box.top + box.bottom) / 2);
  // Red's red channel and blue's blue one start from the same value, so under equal light they
  // stay equal. The next line does the same for the weak channels; green differs between the two
  // colours and is not compared.
  EXPECT_EQ(left >> 16 & 0xFF, right & 0xFF);
  EXPECT_EQ(left & 0xFF, right >> 16 & 0xFF);
}

TEST_F(SnapshotModelTest, ATransparentTurntableTurnsOnceAboutTheVerticalAxis) {
  const Picture plain = Render({"--view", "0,0,0"}, "plain.png");
  ProgramRun run = RunSnapshot({"--model", "box.vox", "--size", "300x240", "--view", "0,0,0",
                                "--background", "transparent", "--turntable", "4", "--out",
                                "turn.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // One line is printed for each frame written.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
  std::vector<Picture> frames;
  for (const char* name : {"turn-000.png", "turn-001.png", "turn-002.png", "turn-003.png"}) {
    frames.push_back(ReadPng(dir_ / name));
    ASSERT_EQ(frames.back().width, 300u) << name;
  }
  // With a turntable the given name only serves as the pattern for the frames' names; no file of
  // that name appears.
  EXPECT_FALSE(fs::exists(dir_ / "turn.png"));
  // Frame 0 is the plain picture where a voxel is drawn, and clear elsewhere.
  for (uint32_t y = 0; y < 240; ++y) {
    for (uint32_t x = 0; x < 300; ++x) {
      const bool drawn = plain.Colour(x, y) != Background;
      // Alpha is either 255 or 0, so the outline has no half-transparent pixels.
      ASSERT_EQ(frames[0].Alpha(x, y), drawn ? 255 : 0) << x << "," << y;
      if (drawn) {
        ASSERT_EQ(frames[0].Colour(x, y), plain.Colour(x, y)) << x << "," << y;
      }
    }
  }
  // A quarter turn shows the side, 10 deep; half a turn the back, blue now on the left.
  EXPECT_NEAR(CoveredBy(frames[1], true).Width(), 10 * 160.0 / 24.0, 4.0);
  const Covered back = CoveredBy(frames[2], true);
  EXPECT_NEAR(back.Width(), 160.0, 4.0);
  const int middle = (back.top + back.bottom) / 2;
  EXPECT_EQ(Hue(frames[2].Colour(back.left + 20, middle)), 'b');
  EXPECT_EQ(Hue(frames[2].Colour(back.right - 20, middle)), 'r');
}

TEST_F(SnapshotModelTest, AModelThatCannotBeReadGivesExitCodeTwoAndOneLineNamingIt) {
  // This file ends after the four letters a model file starts with, the next one starts with
  // something else, and missing.vox is never made. Each temporary stream closes at the end of its
  // statement, so the bytes are on disk before the program runs.
  std::ofstream(dir_ / "short.vox", std::ios::binary) << "VOX ";
  std::ofstream(dir_ / "other.vox", std::ios::binary) << "not a voxel model at all";
  for (const char* name : {"short.vox", "other.vox", "missing.vox"}) {
    ProgramRun run = RunSnapshot({"--model", name, "--out", "bad.png"});
    // An unreadable model counts as a bad argument and gives 2, whereas output that cannot be
    // written gives 1.
    EXPECT_EQ(run.exitCode, 2) << name;
    EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "bad.png")) << name;
  }
}

TEST_F(SnapshotTest, TheClockTakesABackgroundColour) {
  ProgramRun run = RunSnapshot({"--size", "160x120", "--time", "10:08:30", "--background",
                                "1A2b3C", "--out", "clock.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Picture picture = ReadPng(dir_ / "clock.png");
  ASSERT_EQ(picture.width, 160u);
  // The colour is given with mixed upper and lower case digits. Opposite corners are compared
  // because the clock does not cover them.
  EXPECT_EQ(picture.Colour(0, 0), 0x1A2B3Cu);
  EXPECT_EQ(picture.Colour(159, 119), 0x1A2B3Cu);
}

TEST(TurntableFrameName, PutsTheNumberBeforeTheExtension) {
  // Only a dot inside the last path component, and not at its start, begins an extension:
  // "a.b/turn" and "dir/.hidden" get the number at the end. Three digits are enough, as 360 frames
  // end with number 359.
  const struct {
    const char* out;
    int frame;
    const char* name;
  } cases[] = {{"turn.png", 0, "turn-000.png"},      {"a/b.c/turn.png", 7, "a/b.c/turn-007.png"},
               {"turn", 12, "turn-012"},             {"a.b/turn", 1, "a.b/turn-001"},
               {".png", 359, ".png-359"},            {"dir/.hidden", 2, "dir/.hidden-002"}};
  for (const auto& c : cases) EXPECT_EQ(TurntableFrameName(c.out, c.frame), c.name) << c.out;
}

}  // namespace
