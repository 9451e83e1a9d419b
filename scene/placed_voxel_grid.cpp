#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos/large_pages.h"
#include "scene/placed_voxels.h"

namespace {

#if defined(__SSE2__)
// The eight entries from entry on (32 bytes) fill eight cells side by side in x when they
// list x, x + 1, ... x + 7 of one row, each with a colour: then their colours, in order, are
// stored at to, else nothing is. Little-endian: an entry is one word with x in its lowest byte.
bool StoreEightInARow(const uint8_t* entry, uint8_t* origin, int64_t along1, int64_t along2) {
  if (entry[0] > 248) return false;  // the row would end within the eight
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry + 16));
  const __m128i position = _mm_set1_epi32(0xFFFFFF);
  const __m128i cell = _mm_shuffle_epi32(_mm_and_si128(first, position), 0);
  const __m128i zero = _mm_setzero_si128();
  const __m128i colours0 = _mm_srli_epi32(first, 24), colours1 = _mm_srli_epi32(second, 24);
  const __m128i inRow0 = _mm_cmpeq_epi32(_mm_and_si128(first, position), _mm_add_epi32(cell, _mm_setr_epi32(0, 1, 2, 3)));
  const __m128i inRow1 =
      _mm_cmpeq_epi32(_mm_and_si128(second, position), _mm_add_epi32(cell, _mm_setr_epi32(4, 5, 6, 7)));
  const __m128i empty = _mm_or_si128(_mm_cmpeq_epi32(colours0, zero), _mm_cmpeq_epi32(colours1, zero));
  if (_mm_movemask_epi8(_mm_andnot_si128(empty, _mm_and_si128(inRow0, inRow1))) != 0xFFFF) return false;
  // The colours, 0..255 in each word, narrowed to bytes without saturating.
  const __m128i colours = _mm_packus_epi16(_mm_packs_epi32(colours0, colours1), zero);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(origin + entry[0] + along1 * entry[1] + along2 * entry[2]), colours);
  return true;
}
#endif

// Most cells of a model are empty or full in long runs: rows are looked at eight cells at once.
bool HoldsSolid(const uint8_t* cells, int64_t count) {
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, cells + i, 8);
    if (eight != 0) return true;
  }
  for (; i < count; ++i)
    if (cells[i] != 0) return true;
  return false;
}

}  // namespace

void GatherVoxelsThroughGrid(const std::vector<PlacedEntries>& models, const std::array<int32_t, 3>& boxMin,
                             const std::array<int64_t, 3>& boxSize, VoxelModel& model) {
  const int64_t stride[3] = {1, boxSize[0], boxSize[0] * boxSize[1]};
  const size_t cells = static_cast<size_t>(stride[2] * boxSize[2]);
  // Colour index by cell, 0 for empty; written in placement order, so the last voxel wins.
  std::unique_ptr<uint8_t[]> grid(new uint8_t[cells]);
  AdviseLargePages(grid.get(), cells);
  std::memset(grid.get(), 0, cells);
  for (const PlacedEntries& placed : models) {
    // The cell of entry (e0, e1, e2) is base + along[0] e0 + along[1] e1 + along[2] e2.
    int64_t base = 0;
    int64_t along[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
      base += stride[axis] * (placed.offset[axis] - boxMin[axis]);
      along[placed.source[axis]] = stride[axis] * placed.step[axis];
    }
    // In locals: a store through a byte pointer might change anything the loop reads from memory.
    uint8_t* const origin = grid.get() + base;
    const int64_t along0 = along[0], along1 = along[1], along2 = along[2];
    const uint8_t* entry = placed.entries;
    const uint8_t* const end = entry + size_t{placed.count} * 4;
    if (along0 == 1) {
      // Files mostly list a row's voxels in turn along the first coordinate, which this
      // placement keeps in x: four such entries fill four cells side by side at once.
      for (; end - entry >= 16; entry += 4) {
#if defined(__SSE2__)
        if (end - entry >= 32 && StoreEightInARow(entry, origin, along1, along2)) {
          entry += 28;
          continue;
        }
#endif
        uint32_t word[4];
        for (int i = 0; i < 4; ++i) {
          const uint8_t* e = entry + 4 * i;
          word[i] = uint32_t{e[0]} | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16 | uint32_t{e[3]} << 24;
        }
        // The first coordinate must not pass 255 within the four: the next row is elsewhere.
        const uint32_t cell = word[0] & 0xFFFFFF;
        const bool run = (cell & 0xFF) <= 252 && (word[1] & 0xFFFFFF) == cell + 1 &&
                         (word[2] & 0xFFFFFF) == cell + 2 && (word[3] & 0xFFFFFF) == cell + 3 &&
                         (word[0] >> 24) != 0 && (word[1] >> 24) != 0 && (word[2] >> 24) != 0 &&
                         (word[3] >> 24) != 0;
        if (run) {
          uint8_t* const to = origin + entry[0] + along1 * entry[1] + along2 * entry[2];
          to[0] = entry[3];
          to[1] = entry[7];
          to[2] = entry[11];
          to[3] = entry[15];
          entry += 12;
          continue;
        }
        if (entry[3] == 0) continue;
        origin[entry[0] + along1 * entry[1] + along2 * entry[2]] = entry[3];
      }
    }
    for (; entry != end; entry += 4) {
      if (entry[3] == 0) continue;
      origin[along0 * entry[0] + along1 * entry[1] + along2 * entry[2]] = entry[3];
    }
  }

  // The bounds of the solid cells: the box of the models' sizes may hold empty sides.
  int64_t low[3] = {boxSize[0], boxSize[1], boxSize[2]}, high[3] = {-1, -1, -1};
  const uint8_t* row = grid.get();
  for (int64_t z = 0; z < boxSize[2]; ++z)
    for (int64_t y = 0; y < boxSize[1]; ++y, row += boxSize[0]) {
      if (!HoldsSolid(row, boxSize[0])) continue;
      low[1] = std::min(low[1], y);
      high[1] = std::max(high[1], y);
      low[2] = std::min(low[2], z);
      high[2] = z;
      // Only the ends beyond the columns found so far need a look.
      if (low[0] > 0 && HoldsSolid(row, low[0])) {
        int64_t x = 0;
        while (row[x] == 0) ++x;
        low[0] = x;
      }
      if (high[0] + 1 < boxSize[0] && HoldsSolid(row + high[0] + 1, boxSize[0] - high[0] - 1)) {
        int64_t x = boxSize[0] - 1;
        while (row[x] == 0) --x;
        high[0] = x;
      }
    }
  int32_t bounds[2][3];
  for (int axis = 0; axis < 3; ++axis) {
    bounds[0][axis] = static_cast<int32_t>(boxMin[axis] + low[axis]);
    bounds[1][axis] = static_cast<int32_t>(boxMin[axis] + high[axis]);
  }
  model.voxels.clear();
  model.grid.cells = std::move(grid);
  model.grid.min = boxMin;
  model.grid.size = {static_cast<int32_t>(boxSize[0]), static_cast<int32_t>(boxSize[1]), static_cast<int32_t>(boxSize[2])};
  SetModelBounds(model, bounds[0], bounds[1]);
}
