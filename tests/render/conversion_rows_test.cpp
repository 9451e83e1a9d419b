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
                      windowCount, t.tables, nullptr);
      convert(source.data(), count, picture.data() + 1, windowCount ? window.data() + 1 : nullptr,
              windowCount, t.tables, nullptr);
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
      ConvertRowPlain(row, count, picture.data(), expected.data() + 1, count, t.tables, nullptr);
      convert(row, count, nullptr, window.data() + 1, count, t.tables, nullptr);
      EXPECT_EQ(window, expected);
    }
  }
}

// Every way marks the group of 16 window pixels where a pixel it writes differs from the one it
// overwrites, and no other: a window that already shows the row gets no mark, a window with one
// pixel off gets that pixel's group alone, a pixel off beyond the shown ones gets none; with the
// picture and without it, for lengths with and without vector tails.
TEST_P(ConversionRowWays, MarkTheGroupsWhosePixelsChange) {
  const Tables t;
  std::mt19937 random(9);
  constexpr int32_t Longest = 53;
  std::vector<FramePixel> source(Longest);
  for (FramePixel& pixel : source) {
    const int id = Tables::Ids[random() % 4];
    pixel = FramePixel{0.0f, static_cast<uint32_t>(id) << 24 |
                                 static_cast<uint32_t>(random() % Tables::Entries)};
  }
  const std::pair<const char*, RowConverter> converters[] = {{"plain", ConvertRowPlain},
                                                             {"vector", VectorRowConverter()}};
  for (const auto& [name, convert] : converters) {
    ASSERT_NE(convert, nullptr) << name;
    for (const bool intoPicture : {true, false}) {
      for (int32_t count : {1, 7, 8, 15, 16, 17, 31, 32, 33, 48, 53}) {
        for (int32_t windowCount : {count / 2, count - 1, count}) {
          if (windowCount <= 0) continue;
          // The window as it shows the row already.
          std::vector<uint8_t> picture(3 * count + 4);
          std::vector<uint32_t> shown(count + 1, 0x123456u);
          ConvertRowPlain(source.data(), count, picture.data(), shown.data(), windowCount,
                          t.tables, nullptr);
          // -1: nothing off; otherwise the pixel off, one of them beyond the shown ones.
          for (int32_t off : {-1, 0, windowCount / 2, windowCount - 1, windowCount}) {
            if (off >= count) continue;
            SCOPED_TRACE(testing::Message() << name << (intoPicture ? " with" : " without")
                                            << " picture, " << count << " pixels, "
                                            << windowCount << " shown, pixel " << off << " off");
            std::vector<uint32_t> window = shown;
            if (off >= 0) window[off] ^= 0x010000u;
            uint8_t changed[4] = {};
            convert(source.data(), intoPicture ? count : windowCount,
                    intoPicture ? picture.data() : nullptr, window.data(), windowCount, t.tables,
                    changed);
            for (int group = 0; group < 4; ++group) {
              const bool expected = off >= 0 && off < windowCount && off / 16 == group;
              EXPECT_EQ(changed[group], expected ? 1 : 0) << "group " << group;
            }
            EXPECT_EQ(std::vector<uint32_t>(window.begin(), window.begin() + windowCount),
                      std::vector<uint32_t>(shown.begin(), shown.begin() + windowCount));
          }
        }
      }
    }
  }
}

}  // namespace
