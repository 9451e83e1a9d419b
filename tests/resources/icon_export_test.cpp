// Runs the icon export program and reads back what it wrote.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

namespace fs = std::filesystem;

// Four bytes a pixel in the order red, green, blue, alpha, so pixel (x, y) starts at (y * width +
// x) * 4.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // top row first
  bool hadAlpha = false;
};

// Returns false when libpng can't open or decode the file, and the picture may then be only partly
// filled in.
bool ReadPng(const fs::path& path, Picture* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Until the next line replaces it, the format is that of the file itself; read afterwards, the
  // alpha flag would be set for every file.
  picture->hadAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  picture->width = image.width;
  picture->height = image.height;
  picture->rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr) != 0;
}

class IconExportTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterResources());
    // The process id and test name keep tests that run at the same time out of each other's
    // directory.
    dir_ = fs::path(testing::TempDir()) /
           ("quorb-icon-export-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The program's exit code for the arguments, given unquoted.
  static int Export(const std::string& arguments) {
    const std::string command =
        std::string(QUORB_ICON_EXPORT_PROGRAM) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A program ended by a signal gives -1, which matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

TEST_F(IconExportTest, EachSizeIsTheArtworkWithEveryPixelAWholeSquareBlock) {
  const IconTemplate* icon = FindIconTemplate(0, ID_MAIN);
  ASSERT_NE(icon, nullptr);
  // The pixel lookup below has 32 built in as the row length.
  ASSERT_EQ(icon->width, 32);
  for (const uint32_t size : {32u, 64u, 96u, 256u}) {
    SCOPED_TRACE(size);
    const fs::path file = dir_ / ("icon-" + std::to_string(size) + ".png");
    ASSERT_EQ(Export(std::to_string(size) + " " + file.string()), 0);
    Picture picture;
    ASSERT_TRUE(ReadPng(file, &picture));
    ASSERT_EQ(picture.width, size);
    ASSERT_EQ(picture.height, size);
    EXPECT_TRUE(picture.hadAlpha);
    // At size 96 the factor is 3, so output columns 0 to 2 all show artwork column 0, and output
    // row 0 shows artwork row 31.
    const uint32_t factor = size / 32;
    int wrong = 0;
    int clear = 0;
    for (uint32_t y = 0; y < size; ++y) {
      for (uint32_t x = 0; x < size; ++x) {
        // The artwork runs bottom row first.
        const uint32_t expected = icon->pixels[(31 - y / factor) * 32 + x / factor];
        const uint8_t* got = &picture.rgba[(y * size + x) * 4];
        const bool transparent = expected == icon->transparent;
        clear += transparent;
        // A transparent pixel needs only alpha 0, whatever its colour; others must be fully opaque
        // and match the 0x00RRGGBB artwork value byte by byte.
        const bool same = transparent
                              ? got[3] == 0
                              : got[3] == 0xFF && got[0] == (expected >> 16 & 0xFF) &&
                                    got[1] == (expected >> 8 & 0xFF) && got[2] == (expected & 0xFF);
        // Counts each wrong pixel but reports just the first three, so a broken picture doesn't
        // flood the log.
        if (!same && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " of " << size;
      }
    }
    EXPECT_EQ(wrong, 0);
    // The corners are outside the clock face; the middle is on it.
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, static_cast<int>(size * size) / 2);
  }
}

TEST_F(IconExportTest, SizesThatAreNoWholeMultipleAndBadArgumentsAreRefused) {
  const fs::path file = dir_ / "icon.png";
  // 48 is one and a half times 32. 8192 is a whole multiple, 256 times 32, and must still be
  // refused.
  for (const std::string size : {"16", "48", "0", "-32", "32x", "abc", "8192"}) {
    EXPECT_EQ(Export(size + " " + file.string()), 2) << size;
  }
  EXPECT_EQ(Export(""), 2);
  EXPECT_EQ(Export("32"), 2);
  EXPECT_EQ(Export("32 " + file.string() + " extra"), 2);
  // A refusal has to come before the output file is created.
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(IconExportTest, AnUnwritableFileFailsWithCodeOne) {
  // The directory "missing" is never made, so the arguments are good and only the writing fails:
  // code 1, not 2.
  EXPECT_EQ(Export("32 " + (dir_ / "missing" / "icon.png").string()), 1);
}

}  // namespace
