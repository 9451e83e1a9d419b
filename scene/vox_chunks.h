// The building blocks of a .vox file, read from its bytes in memory with every length checked
// against what is left: little-endian integers, the format's strings and dictionaries, and
// chunks (a four-character id, the byte count of the content, the byte count of the children,
// then the content and the children).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reads forward through bytes [at, end) of a buffer; each read fails, leaving at unchanged,
// when fewer bytes are left than it needs.
struct VoxCursor {
  const uint8_t* data;
  size_t at;
  size_t end;
};

// The little-endian 32-bit word at bytes.
uint32_t VoxWordAt(const uint8_t* bytes);

[[nodiscard]] bool ReadVoxInt32(VoxCursor& cursor, int32_t& value);
// A string: an int32 byte count, then the bytes (no terminating zero). The view points into
// the buffer.
[[nodiscard]] bool ReadVoxString(VoxCursor& cursor, std::string_view& text);

// The attributes of a dictionary that the reader uses; each is absent when the dictionary does
// not hold that key, and the last one wins when it holds it twice.
struct VoxAttributes {
  std::optional<std::string_view> hidden;       // "_hidden"
  std::optional<std::string_view> rotation;     // "_r"
  std::optional<std::string_view> translation;  // "_t"
};

// A dictionary: an int32 pair count, then that many key and value strings.
[[nodiscard]] bool ReadVoxDict(VoxCursor& cursor, VoxAttributes& attributes);

// The four characters of a chunk id as an integer, first character in the lowest byte.
constexpr uint32_t VoxChunkId(const char (&id)[5]) {
  return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
         uint32_t(uint8_t(id[3])) << 24;
}

// The id as text for messages, with '?' for a character that is not printable.
std::string VoxChunkName(uint32_t id);

struct VoxChunk {
  uint32_t id;
  size_t at;             // file position of the chunk's header
  size_t contentAt;      // file position of the content
  size_t contentSize;
  size_t childrenAt;     // file position of the children
  size_t childrenSize;
  size_t end;            // file position just after the chunk
};

constexpr size_t VoxChunkHeaderSize = 12;

enum VoxChunkStatus {
  VC_OK = 0,
  VC_SHORT_HEADER = 1,  // fewer than 12 bytes left for the header
  VC_PAST_END = 2,      // the content and children run past the end of the region
};

// Reads the chunk that begins at cursor.at and moves the cursor past the whole chunk.
[[nodiscard]] VoxChunkStatus ReadVoxChunk(VoxCursor& cursor, VoxChunk& chunk);
