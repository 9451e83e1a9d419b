/*
 * Decodes the primitive pieces of a .vox byte buffer. The dictionary reader is built on the string
 * reader, and that on the integer reader; compound reads work on a copy of the cursor and move the
 * caller's cursor only once everything has been read. Strings and dictionary values are views into
 * the buffer, so the buffer must outlive them.
 */
#include "scene/vox_chunks.h"

uint32_t VoxWordAt(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

bool ReadVoxInt32(VoxCursor& cursor, int32_t& value) {
  if (cursor.end - cursor.at < 4) return false;
  value = static_cast<int32_t>(VoxWordAt(cursor.data + cursor.at));
  cursor.at += 4;
  return true;
}

bool ReadVoxString(VoxCursor& cursor, std::string_view& text) {
  VoxCursor ahead = cursor;
  int32_t length = 0;
  // The sign test comes before the cast, as a negative length would turn into a huge size_t.
  if (!ReadVoxInt32(ahead, length) || length < 0 || ahead.end - ahead.at < static_cast<size_t>(length)) return false;
  text = std::string_view(reinterpret_cast<const char*>(ahead.data + ahead.at), static_cast<size_t>(length));
  cursor.at = ahead.at + static_cast<size_t>(length);
  return true;
}

bool ReadVoxDict(VoxCursor& cursor, VoxAttributes& attributes) {
  VoxCursor ahead = cursor;
  int32_t pairs = 0;
  if (!ReadVoxInt32(ahead, pairs) || pairs < 0) return false;
  VoxAttributes found;
  // Each pair takes at least eight bytes, so a count that the bytes cannot hold ends the loop
  // early, whatever its size.
  for (int32_t i = 0; i < pairs; ++i) {
    std::string_view key, value;
    if (!ReadVoxString(ahead, key) || !ReadVoxString(ahead, value)) return false;
    if (key == "_hidden") found.hidden = value;
    else if (key == "_r") found.rotation = value;
    else if (key == "_t") found.translation = value;
  }
  attributes = found;
  cursor.at = ahead.at;
  return true;
}

std::string VoxChunkName(uint32_t id) {
  std::string name(4, '?');
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(id >> (8 * i));
    if (c >= 0x20 && c < 0x7F) name[i] = c;
  }
  return name;
}

VoxChunkStatus ReadVoxChunk(VoxCursor& cursor, VoxChunk& chunk) {
  // Unsigned: the cursor must not already be past its end, or the difference wraps.
  const size_t left = cursor.end - cursor.at;
  if (left < VoxChunkHeaderSize) return VC_SHORT_HEADER;
  const uint8_t* header = cursor.data + cursor.at;
  // Both sizes are unsigned 32-bit counts; their sum cannot overflow a 64-bit size.
  const uint64_t contentSize = VoxWordAt(header + 4);
  const uint64_t childrenSize = VoxWordAt(header + 8);
  // With 32 bytes left, 20 follow the header: content 16 and children 4 fit, content 16 and
  // children 5 do not. Nothing has been stored or moved yet, so a failure leaves both arguments as
  // they were.
  if (contentSize + childrenSize > left - VoxChunkHeaderSize) return VC_PAST_END;
  chunk.id = VoxWordAt(header);
  chunk.at = cursor.at;
  chunk.contentAt = cursor.at + VoxChunkHeaderSize;
  chunk.contentSize = static_cast<size_t>(contentSize);
  chunk.childrenAt = chunk.contentAt + chunk.contentSize;
  chunk.childrenSize = static_cast<size_t>(childrenSize);
  chunk.end = chunk.childrenAt + chunk.childrenSize;
  cursor.at = chunk.end;
  return VC_OK;
}
