#include "render/conversion/conversion_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/vector_way.h"

namespace {

// Tables of 300 entries for a few ids whose low five bits differ (255, the background, among
// them), laid out one after the other in a flat copy as the conversion lays them out.
struct Tables {
  static constexpr int32_t Entries = 300;
  static constexpr int Ids[] = {1, 7, 40, 255};
  std::vector<std::vector<int32_t>> byId;
  std::vector<int32_t> flat;
  ConversionTables tables{};

  Tables() {
    std::mt19937 random(11);
    byId.assign(256, {});
    int32_t next = 16;  // room before the first table, as the conversion leaves it
    for (int id : Ids) {
      // Colours with every byte in use, the high one too: only the low three may reach the
      // picture and the window.
      for (int32_t i = 0; i < Entries; ++i) byId[id].push_back(static_cast<int32_t>(random()));
      tables.byId[id] = byId[id].data();
      tables.flatStart[id % 32] = next;
      next += Entries;
    }
    flat.assign(static_cast<size_t>(next) + 16, 0);
    for (int id : Ids) {
      std::memcpy(flat.data() + tables.flatStart[id % 32], byId[id].data(), Entries * 4);
    }
    tables.flat = flat.data();
    tables.flatEntries = flat.size();
  }
};

// Each vector way the machine has writes the plain way's picture bytes and window pixels, and
// nothing beyond them, for every length (the tails of a vector among them) and every part of
// the row shown in the window.
class ConversionRowWays : public testing::TestWithParam<VectorWay> {
 protected:
  void SetUp() override {
    if (!ForceVectorWay(GetParam())) {
      GTEST_SKIP() << "this machine has no " << VectorWayName(GetParam()) << " way";
    }
  }
  void TearDown() override { StopForcingVectorWay(); }
};

INSTANTIATE_TEST_SUITE_P(Ways, ConversionRowWays,
                         testing::Values(VectorWay::Avx2, VectorWay::Avx512),
                         [](const testing::TestParamInfo<VectorWay>& info) {
                           return std::string(VectorWayName(info.param));
                         });

// A row of pixels of the tables' ids and entries, drawn at random from the seed; depths at
// random too, or all 0.
std::vector<FramePixel> RandomRow(int32_t length, uint32_t seed, bool randomDepths) {
  std::mt19937 random(seed);
  std::vector<FramePixel> row(static_cast<size_t>(length));
  for (FramePixel& pixel : row) {
    const int id = Tables::Ids[random() % 4];
    const float depth = randomDepths ? static_cast<float>(random() % 100) : 0.0f;
    pixel = FramePixel{depth, static_cast<uint32_t>(id) << 24 |
                                  static_cast<uint32_t>(random() % Tables::Entries)};
  }
  return row;
}

TEST_P(ConversionRowWays, WriteThePlainBytesAndNoMore) {
  const RowConverter convert = VectorRowConverter();
  ASSERT_NE(convert, nullptr);
  const Tables t;
  constexpr int32_t Longest = 53;
  const std::vector<FramePixel> source = RandomRow(Longest, 3, true);
  constexpr uint8_t Untouched = 0xA5;
  for (int32_t count = 1; count <= Longest; ++count) {
    for (int32_t windowCount : {0, 1, count / 2, count - 1, count}) {
      SCOPED_TRACE(testing::Message() << count << " pixels, " << windowCount << " shown");
      // One byte and one window pixel either side of what may be written.
      std::vector<uint8_t> plainPicture(3 * count + 2, Untouched), picture(3 * count + 2, Untouched);
      std::vector<uint32_t> plainWindow(count + 2, 0xA5A5A5A5u), window(count + 2, 0xA5A5A5A5u);
      ConvertRowPlain(source.data(), count, plainPicture.data() + 1, plainWindow.data() + 1,
                      windowCount, t.tables);
      convert(source.data(), count, picture.data() + 1, windowCount ? window.data() + 1 : nullptr,
              windowCount, t.tables);
      EXPECT_EQ(picture, plainPicture);
      EXPECT_EQ(picture.front(), Untouched);
      EXPECT_EQ(picture.back(), Untouched);
      EXPECT_EQ(window, plainWindow);
      EXPECT_EQ(window[1 + windowCount], 0xA5A5A5A5u);
    }
  }
}

// Without a picture, the plain way and each vector way write the window pixels that the plain
// way writes beside its picture, and nothing beyond them; the row read ends at the source's
// end, so that a read past the shown pixels reaches outside it.
TEST_P(ConversionRowWays, WithoutAPictureWriteTheWindowPixelsAlone) {
  const Tables t;
  constexpr int32_t Longest = 53;
  const std::vector<FramePixel> source = RandomRow(Longest, 5, false);
  const std::pair<const char*, RowConverter> converters[] = {{"plain", ConvertRowPlain},
                                                             {"vector", VectorRowConverter()}};
  for (const auto& [name, convert] : converters) {
    ASSERT_NE(convert, nullptr) << name;
    for (int32_t count = 1; count <= Longest; ++count) {
      SCOPED_TRACE(testing::Message() << name << ", " << count << " pixels shown");
      const FramePixel* row = source.data() + (Longest - count);
      std::vector<uint8_t> picture(3 * count);
      std::vector<uint32_t> expected(count + 2, 0xA5A5A5A5u), window(count + 2, 0xA5A5A5A5u);
      ConvertRowPlain(row, count, picture.data(), expected.data() + 1, count, t.tables);
      convert(row, count, nullptr, window.data() + 1, count, t.tables);
      EXPECT_EQ(window, expected);
    }
  }
}

}  // namespace
