/*
 * Turns the bytes of a .vox file into flat lists of models, scene nodes and hidden layers plus an
 * optional palette. Run checks the file header and the MAIN chunk, then walks MAIN's direct
 * children in file order and hands each to a handler by its id. Voxel entries and group children
 * are not copied: the records keep byte positions into the data, so reading them later needs the
 * same buffer. A SIZE chunk is held as pending state until the XYZI chunk that completes the
 * model. The first failure stores a message and ends the parse.
 */
#include "scene/vox_file.h"

#include <charconv>
#include <string_view>

#include "scene/vox_chunks.h"

namespace {

// The ids are compile-time constants so that they can serve as case labels; "MAIN" is 0x4E49414D,
// its first letter lowest.
constexpr uint32_t MainChunk = VoxChunkId("MAIN");
constexpr uint32_t SizeChunk = VoxChunkId("SIZE");
constexpr uint32_t VoxelsChunk = VoxChunkId("XYZI");
constexpr uint32_t PaletteChunk = VoxChunkId("RGBA");
constexpr uint32_t TransformChunk = VoxChunkId("nTRN");
constexpr uint32_t GroupChunk = VoxChunkId("nGRP");
constexpr uint32_t ShapeChunk = VoxChunkId("nSHP");
constexpr uint32_t LayerChunk = VoxChunkId("LAYR");

constexpr size_t FileHeaderSize = 8;  // "VOX " and the version
constexpr size_t PaletteEntries = 256;

// Names a chunk by id and file position, for the messages.
std::string ChunkAt(const VoxChunk& chunk) {
  return "the " + VoxChunkName(chunk.id) + " chunk at byte " + std::to_string(chunk.at);
}

// Whole numbers separated by blanks, each within int32, exactly count of them.
bool ParseWholeNumbers(std::string_view text, int64_t* values, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    while (at < text.size() && text[at] == ' ') ++at;
    // std::from_chars accepts a minus but no plus, so a plus is skipped here, and only before a
    // digit: "+5" gives 5, while "+-5" still fails.
    if (at + 1 < text.size() && text[at] == '+' && text[at + 1] >= '0' && text[at + 1] <= '9') ++at;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + at) return false;
    values[i] = value;
    at = static_cast<size_t>(end - text.data());
    // A blank must follow each number but the last, so "5-3" is not taken as 5 and -3. With three
    // numbers wanted, "1 2" fails here after the 2, where the text ends.
    if (i + 1 < count && (at >= text.size() || text[at] != ' ')) return false;
  }
  while (at < text.size() && text[at] == ' ') ++at;
  // Anything but blanks after the last number fails the whole text, as in "4x".
  return at == text.size();
}

// Makes text from the file fit for a message: at most 40 characters, with a question mark for each
// byte outside printable ASCII, and dots when something was cut.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text.substr(0, 40)) quoted += (c >= 0x20 && c < 0x7F) ? c : '?';
  return quoted + (text.size() > 40 ? "...\"" : "\"");
}

// Holds references to the caller's contents and problem, so both must outlive it. Handlers return
// false only after Fail has set the message, which lets callers pass the false on without adding
// one. One object serves one Run, since the pending state is not reset at the start.
class Parser {
 public:
  Parser(const uint8_t* data, size_t size, VoxFileContents& contents, std::string& problem)
      : data_(data), size_(size), contents_(contents), problem_(problem) {}

  bool Run() {
    if (size_ < FileHeaderSize) return Fail("is truncated: it ends within the 8 bytes that begin it");
    // Starts at the version, after the first four bytes; reading it leaves the cursor at byte 8,
    // where the MAIN chunk is expected.
    VoxCursor cursor{data_, 4, size_};
    if (!ReadVoxInt32(cursor, contents_.version)) return Fail("is truncated: it ends within the 8 bytes that begin it");
    if (contents_.version != 150 && contents_.version != 200)
      return Fail("is a .vox file of version " + std::to_string(contents_.version) +
                  "; versions 150 and 200 are read");
    // Checked before the id is read, because VoxWordAt does no bounds check. It also means that
    // ReadVoxChunk below can fail only because MAIN's sizes run past the file.
    if (size_ < FileHeaderSize + VoxChunkHeaderSize)
      return Fail("is truncated: it ends within the header of its MAIN chunk");
    const uint32_t firstId = VoxWordAt(data_ + FileHeaderSize);
    if (firstId != MainChunk)
      return Fail("does not begin with a MAIN chunk (its first chunk is " + VoxChunkName(firstId) + ")");
    VoxChunk main{};
    if (ReadVoxChunk(cursor, main) != VC_OK) return Fail("is truncated: it ends before the end of its MAIN chunk");
    // Bytes after the MAIN chunk belong to nothing and are ignored.
    VoxCursor children{data_, main.childrenAt, main.childrenAt + main.childrenSize};
    // ReadVoxChunk moves past a chunk's own children too, so only direct children of MAIN are
    // visited. Each chunk has to fit in the rest of MAIN, so the loop ends exactly at its end.
    while (children.at < children.end) {
      VoxChunk chunk{};
      // A failed ReadVoxChunk does not fill in chunk, so the messages take the position from here.
      const size_t at = children.at;
      const VoxChunkStatus childStatus = ReadVoxChunk(children, chunk);
      if (childStatus == VC_SHORT_HEADER)
        return Fail("has a chunk header at byte " + std::to_string(at) + " that runs past the end of its MAIN chunk");
      if (childStatus == VC_PAST_END) return Fail(PastEnd(at));
      if (!Chunk(chunk)) return false;
    }
    // Catches a SIZE chunk that is the last one of its kind and was never followed by its voxels.
    if (pendingSize_) return Fail("has " + ChunkAt(pendingSizeChunk_) + " without its XYZI chunk");
    return true;
  }

 private:
  // The messages start with a verb and name no file, so the caller has to supply the subject.
  bool Fail(std::string text) {
    problem_ = std::move(text);
    return false;
  }

  // The chunk at byte at claims more bytes than its parent holds: say whether it also claims
  // more than the file holds.
  std::string PastEnd(size_t at) const {
    // Reads the same header again with the end of the file as the limit instead of the end of
    // MAIN. The header itself is known to be complete, as the caller has already ruled out
    // VC_SHORT_HEADER.
    VoxCursor whole{data_, at, size_};
    VoxChunk chunk{};
    const bool pastFile = ReadVoxChunk(whole, chunk) != VC_OK;
    return "has the " + VoxChunkName(VoxWordAt(data_ + at)) + " chunk at byte " + std::to_string(at) + " whose size runs past the end of " +
           (pastFile ? "the file" : "its MAIN chunk");
  }

  bool EndsEarly(const VoxChunk& chunk) { return Fail("has " + ChunkAt(chunk) + " whose content ends early"); }

  bool Chunk(const VoxChunk& chunk) {
    switch (chunk.id) {
      case SizeChunk: return Size(chunk);
      case VoxelsChunk: return Voxels(chunk);
      case PaletteChunk: return Palette(chunk);
      case TransformChunk: return Transform(chunk);
      case GroupChunk: return Group(chunk);
      case ShapeChunk: return Shape(chunk);
      case LayerChunk: return Layer(chunk);
      // Chunks of other kinds are skipped without an error.
      default: return true;
    }
  }

  // The limit is the end of the chunk's content, so a handler's reads cannot run on into its
  // children or the next chunk.
  VoxCursor Content(const VoxChunk& chunk) const { return VoxCursor{data_, chunk.contentAt, chunk.childrenAt}; }

  bool Size(const VoxChunk& chunk) {
    // Other chunks may stand between a SIZE and its XYZI, but a second SIZE may not, as it would
    // overwrite the pending one.
    if (pendingSize_) return Fail("has " + ChunkAt(pendingSizeChunk_) + " without its XYZI chunk");
    VoxCursor content = Content(chunk);
    std::array<int32_t, 3> size{};
    // All three sides are read before any is judged, so that the message can give the full size.
    for (int32_t& side : size)
      if (!ReadVoxInt32(content, side)) return EndsEarly(chunk);
    for (int32_t side : size)
      if (side < 1 || side > VoxModelMaxSide)
        return Fail("has a model (number " + std::to_string(contents_.models.size()) + ") of size " +
                    std::to_string(size[0]) + " x " + std::to_string(size[1]) + " x " + std::to_string(size[2]) +
                    "; each side must be 1 to 256");
    pendingSize_ = true;
    pendingSizeChunk_ = chunk;
    pendingModelSize_ = size;
    return true;
  }

  bool Voxels(const VoxChunk& chunk) {
    if (!pendingSize_) return Fail("has " + ChunkAt(chunk) + " without a SIZE chunk before it");
    // One SIZE serves one XYZI: a second XYZI in a row fails the test above.
    pendingSize_ = false;
    VoxCursor content = Content(chunk);
    int32_t count = 0;
    if (!ReadVoxInt32(content, count)) return EndsEarly(chunk);
    // The count is taken as unsigned, so a negative one becomes at least 2147483648 and fails the
    // room test. Dividing the room by 4, rather than multiplying the count, keeps the test free of
    // overflow.
    const uint64_t entries = static_cast<uint32_t>(count);
    if (entries > (content.end - content.at) / 4)
      return Fail("has " + ChunkAt(chunk) + " that claims " + std::to_string(entries) + " voxels but holds room for " +
                  std::to_string((content.end - content.at) / 4));
    // The record stores where the entries begin, not the entries. The -1 marks the solid voxels as
    // not yet counted, and it stays for a model of 256 a side.
    VoxModelRecord model{pendingModelSize_, content.at, static_cast<uint32_t>(entries), -1};
    // An entry's coordinates are bytes: none lies outside a model of 256 a side, whose entries
    // are then left to be counted when they are placed.
    if (model.size[0] == VoxModelMaxSide && model.size[1] == VoxModelMaxSide && model.size[2] == VoxModelMaxSide) {
      contents_.models.push_back(model);
      return true;
    }
    // One pass without branches over every entry, and a second one only to name a voxel outside.
    // Each entry as one little-endian word, x in its lowest byte, so that the loop runs on
    // several entries at once.
    const uint8_t* voxel = data_ + content.at;
    const uint32_t sizeX = static_cast<uint32_t>(model.size[0]), sizeY = static_cast<uint32_t>(model.size[1]),
                   sizeZ = static_cast<uint32_t>(model.size[2]);
    uint32_t solid = 0;
    uint32_t outside = 0;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* at = voxel + 4 * size_t{i};
      const uint32_t entry = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
      // In a model 10 x 20 x 30 the bytes 10, 0, 0, 5 form 0x0500000A: x is 10, which is not below
      // 10, so outside becomes 1. Bitwise operators keep the three tests free of branches.
      outside |= ((entry & 0xFF) >= sizeX) | (((entry >> 8) & 0xFF) >= sizeY) | (((entry >> 16) & 0xFF) >= sizeZ);
      // The top byte is the colour index; entries with index 0 are empty and do not count as
      // solid.
      solid += (entry >> 24) != 0;
    }
    if (outside) return VoxelOutside(model);
    model.solidCount = solid;
    contents_.models.push_back(model);
    return true;
  }

  // Must be called only when some entry is known to be outside, as the search has no other end.
  bool VoxelOutside(const VoxModelRecord& model) {
    const uint8_t* voxel = data_ + model.voxelsAt;
    while (voxel[0] < model.size[0] && voxel[1] < model.size[1] && voxel[2] < model.size[2]) voxel += 4;
    return Fail("has a voxel at (" + std::to_string(voxel[0]) + ", " + std::to_string(voxel[1]) + ", " +
                std::to_string(voxel[2]) + ") outside its model's size " + std::to_string(model.size[0]) + " x " +
                std::to_string(model.size[1]) + " x " + std::to_string(model.size[2]) + " (model " +
                std::to_string(contents_.models.size()) + ")");
  }

  bool Palette(const VoxChunk& chunk) {
    // Extra bytes after the 256 entries are ignored.
    if (chunk.contentSize < PaletteEntries * 4) return EndsEarly(chunk);
    // Entry i of the chunk is colour index i + 1; the last entry has no index and is unused.
    const uint8_t* entry = data_ + chunk.contentAt;
    // Starting from zeros keeps index 0 empty, and a later palette chunk replaces an earlier one
    // entirely. The bytes 10 20 30 FF (hex) become 0x00102030; the fourth byte is dropped.
    contents_.palette = {};
    for (size_t i = 0; i + 1 < PaletteEntries; ++i, entry += 4)
      contents_.palette[i + 1] = uint32_t{entry[0]} << 16 | uint32_t{entry[1]} << 8 | entry[2];
    contents_.hasPalette = true;
    return true;
  }

  // The node's id and attributes, which every node chunk begins with.
  bool NodeStart(const VoxChunk& chunk, VoxCursor& content, VoxNodeKind kind, VoxNodeRecord& node) {
    // Sets -1 for child and layer and the identity rotation first, so node kinds or frames that
    // give no such value keep these. The content cursor is left just after the dictionary, where
    // the kind's own fields begin.
    node = VoxNodeRecord{};
    node.kind = kind;
    node.at = chunk.at;
    node.child = -1;
    node.layer = -1;
    node.rotation = IdentityVoxRotation();
    VoxAttributes attributes;
    if (!ReadVoxInt32(content, node.id) || !ReadVoxDict(content, attributes)) return EndsEarly(chunk);
    node.hidden = attributes.hidden && *attributes.hidden == "1";
    return true;
  }

  bool Transform(const VoxChunk& chunk) {
    VoxCursor content = Content(chunk);
    VoxNodeRecord node;
    if (!NodeStart(chunk, content, VN_TRANSFORM, node)) return false;
    int32_t reserved = 0, frames = 0;
    if (!ReadVoxInt32(content, node.child) || !ReadVoxInt32(content, reserved) || !ReadVoxInt32(content, node.layer) ||
        !ReadVoxInt32(content, frames))
      return EndsEarly(chunk);
    // Frame 0 is the first frame listed; the frames after it are the animation's.
    if (frames > 0) {
      VoxAttributes frame;
      if (!ReadVoxDict(content, frame)) return EndsEarly(chunk);
      const std::string hasNode = "has node " + std::to_string(node.id);
      if (frame.rotation) {
        int64_t packed = -1;
        // ParseWholeNumbers accepts only values within int32, so the cast loses nothing.
        if (!ParseWholeNumbers(*frame.rotation, &packed, 1) || !DecodeVoxRotation(static_cast<int32_t>(packed), node.rotation))
          return Fail(hasNode + " whose rotation " + Quoted(*frame.rotation) + " is no rotation");
      }
      if (frame.translation && !ParseWholeNumbers(*frame.translation, node.translation.data(), 3))
        return Fail(hasNode + " whose translation " + Quoted(*frame.translation) + " is not three whole numbers");
    }
    // Appended only once every field has been accepted, so a node that fails is never in the list.
    contents_.nodes.push_back(node);
    return true;
  }

  bool Group(const VoxChunk& chunk) {
    VoxCursor content = Content(chunk);
    VoxNodeRecord node;
    if (!NodeStart(chunk, content, VN_GROUP, node)) return false;
    int32_t count = 0;
    if (!ReadVoxInt32(content, count)) return EndsEarly(chunk);
    // A negative count turns into a huge unsigned one and is rejected here too. The child ids
    // themselves are neither read nor checked, only known to lie within the content.
    if (static_cast<uint32_t>(count) > (content.end - content.at) / 4) return EndsEarly(chunk);
    node.childrenAt = content.at;
    node.childCount = static_cast<uint32_t>(count);
    contents_.nodes.push_back(node);
    return true;
  }

  bool Shape(const VoxChunk& chunk) {
    VoxCursor content = Content(chunk);
    VoxNodeRecord node;
    if (!NodeStart(chunk, content, VN_SHAPE, node)) return false;
    int32_t count = 0;
    if (!ReadVoxInt32(content, count)) return EndsEarly(chunk);
    if (count < 1) return Fail("has shape node " + std::to_string(node.id) + " that names no model");
    // The first entry is the model of frame 0.
    if (!ReadVoxInt32(content, node.model)) return EndsEarly(chunk);
    contents_.nodes.push_back(node);
    return true;
  }

  bool Layer(const VoxChunk& chunk) {
    VoxCursor content = Content(chunk);
    int32_t id = 0;
    VoxAttributes attributes;
    if (!ReadVoxInt32(content, id) || !ReadVoxDict(content, attributes)) return EndsEarly(chunk);
    // Only hidden layers are recorded; a layer missing from the list is either visible or not
    // described in the file.
    if (attributes.hidden && *attributes.hidden == "1") contents_.hiddenLayers.push_back(id);
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  VoxFileContents& contents_;
  std::string& problem_;
  // True from a valid SIZE chunk until the next XYZI chunk; the two members below mean something
  // only during that time.
  bool pendingSize_ = false;
  VoxChunk pendingSizeChunk_{};
  std::array<int32_t, 3> pendingModelSize_{};
};

}  // namespace

bool ParseVoxFile(const uint8_t* data, size_t size, VoxFileContents& contents, std::string& problem) {
  // Clears whatever the caller's contents held. After a failure they keep what was read before it,
  // so they are complete only when the result is true.
  contents = VoxFileContents{};
  return Parser(data, size, contents, problem).Run();
}
