// The picture file: written whole or not at all.
#include "png/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/files/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test works in a fresh directory of its own, so counting its entries reveals any file left
// beside the picture.
class PngWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/png_writer_test.XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "clock.png").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  std::string path_;
};

// A picture that does not compress to nothing.
std::vector<uint32_t> Noise(int32_t width, int32_t height) {
  // Widened before the multiplication, so the product is not computed in 32 bits.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  uint32_t state = 12345;
  for (uint32_t& pixel : pixels) {
    // Unsigned arithmetic wraps by definition, and the fixed start value gives the same picture on
    // each run. The shift drops the low bits, which repeat after short periods.
    state = state * 1103515245u + 12345u;
    pixel = state >> 8;
  }
  return pixels;
}

TEST_F(PngWriterTest, AFullDiskKeepsTheOldPicture) {
  std::string error;
  ASSERT_EQ(WritePng(path_, 8, 8, Noise(8, 8), &error), 0) << error;
  const std::string old = Contents(path_);
  // Room for the small old picture, not for the new one.
  const rlim_t limit = old.size() + 64;
  // The new picture has 40,000 noise pixels against 64 in the old one, so 64 spare bytes cannot
  // hold it.
  const int result = RunWithFileSizeLimit(limit, [this] {
    std::string childError;
    return WritePng(path_, 200, 200, Noise(200, 200), &childError);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Contents(path_), old) << "the old picture was cut";
  EXPECT_EQ(EntryCount(), 1u) << "a temporary file was left";
}

TEST_F(PngWriterTest, ALinkInThePicturesPlaceIsReplacedNotWrittenThrough) {
  const fs::path theirs = dir_ / "theirs.txt";
  { std::ofstream(theirs) << "someone's notes"; }
  // The link sits exactly where the picture is to go; opening that path for writing would
  // overwrite the notes.
  fs::create_symlink(theirs, path_);
  std::string error;
  ASSERT_EQ(WritePng(path_, 4, 4, Noise(4, 4), &error), 0) << error;
  EXPECT_EQ(Contents(theirs), "someone's notes");
  EXPECT_FALSE(fs::is_symlink(path_));
  // A PNG signature starts with one non-text byte, so the letters stand at positions 1 to 3.
  EXPECT_EQ(Contents(path_).substr(1, 3), "PNG");

  // A link to a stream names no file to replace: the picture is refused and the link stays.
  const std::string stream = (dir_ / "stream.png").string();
  fs::create_symlink("/dev/null", stream);
  EXPECT_EQ(WritePng(stream, 4, 4, Noise(4, 4), &error), 1);
  EXPECT_NE(error.find(stream), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(stream));
}

}  // namespace
