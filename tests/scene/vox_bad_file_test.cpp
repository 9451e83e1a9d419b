// .vox files that cannot be read: each gives one reason that names the file, and the model
// comes back empty.
#include <gtest/gtest.h>

#include <array>

#include "tests/scene/model_file_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

VoxWriterModel Marker() { return WriterModel({2, 3, 4}, {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 2, 0, 3}, {0, 0, 3, 4}}); }

VoxWriterScene Placed(std::vector<VoxWriterModel> models, const std::vector<VoxPlacement>& placements) {
  VoxWriterScene scene;
  scene.models = std::move(models);
  PlaceVoxWriterModels(scene, placements);
  return scene;
}

// The edits below address nodes by index: 0 is the root transform, 1 its group, 2 and 3 the first
// placement's transform and shape, 4 and 5 the second's. Changing the number or order of the
// placements would shift the node numbers in the expected reasons.
VoxWriterScene GoodScene() {
  VoxWriterScene scene = Placed({Marker()}, {{0, 17, {1, 2, 3}}, {0, 4, {-5, 0, 0}}});
  scene.hasPalette = true;
  scene.palette[1] = 0xFF0000;
  return scene;
}

Bytes Int32s(std::initializer_list<int32_t> values) {
  Bytes bytes;
  for (int32_t value : values) AppendVoxInt32(bytes, value);
  return bytes;
}

// "VOX ", the version and a MAIN chunk over the children, then any trailing bytes.
Bytes FileOf(const std::vector<Bytes>& children, int32_t version = 150, const Bytes& trailing = {}) {
  // A child is copied as raw bytes and need not be a whole chunk: the stray-bytes case passes
  // three loose bytes. MAIN's size covers them, while the trailing bytes lie outside MAIN.
  Bytes all;
  for (const Bytes& child : children) all.insert(all.end(), child.begin(), child.end());
  Bytes bytes = {'V', 'O', 'X', ' '};
  AppendVoxInt32(bytes, version);
  // MAIN has no content of its own. Its 12-byte header follows the 8 bytes of magic and version,
  // so the first child starts at byte 20.
  const Bytes main = VoxChunkBytes("MAIN", {}, all);
  bytes.insert(bytes.end(), main.begin(), main.end());
  bytes.insert(bytes.end(), trailing.begin(), trailing.end());
  return bytes;
}

// Takes 24 bytes: a 12-byte header and three 4-byte sides. After a first SIZE chunk at byte 20 the
// next chunk therefore starts at byte 44.
Bytes SizeChunk(int32_t x, int32_t y, int32_t z) { return VoxChunkBytes("SIZE", Int32s({x, y, z})); }
// The count is given apart from the entries, so that a case can claim more voxels than it holds.
// An entry is four bytes: x, y, z and colour index. A count of -1 is stored with all bits set,
// which the expected reason shows as 4294967295.
Bytes VoxelsChunk(int32_t count, const Bytes& entries) {
  Bytes content = Int32s({count});
  content.insert(content.end(), entries.begin(), entries.end());
  return VoxChunkBytes("XYZI", content);
}

// The good scene with one frame attribute of node 2 (the first placement's transform) replaced.
Bytes WithFrameValue(const char* key, const char* value) {
  // Only a key the frame already has is replaced; another key would leave the good scene as it is.
  // Node 2 has a turn and a shift that are both not neutral, so both \"_r\" and \"_t\" have
  // something to say.
  VoxWriterScene scene = GoodScene();
  for (auto& [k, v] : scene.nodes[2].frames[0])
    if (k == key) v = value;
  return EncodeVoxFile(scene);
}

template <typename Edit>
Bytes Edited(Edit edit) {
  // Each call starts from a new good scene and changes it before encoding. Sizes and chunk headers
  // then stay consistent, so the edit is the single thing to refuse.
  VoxWriterScene scene = GoodScene();
  edit(scene);
  return EncodeVoxFile(scene);
}

Bytes TooManyVoxels() {
  // 65536 solid voxels shown 1025 times: one instance more than ModelMaxVoxels allows.
  std::vector<VoxWriterVoxel> voxels;
  // 16 * 64 * 64 = 65536 voxels, and 1024 instances of them make exactly 67108864, the limit.
  for (int z = 0; z < 16; ++z)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), 1});
  std::vector<VoxPlacement> placements;
  // Places the instances side by side, 32 to a row, without overlap. The last one, i = 1024, lands
  // at y 2048 and stretches the box to 2112 along y, past the 2048 a side allowed, yet the
  // expected reason is the voxel count.
  for (int i = 0; i < 1025; ++i) placements.push_back({0, 4, {(i % 32) * 64, (i / 32) * 64, 0}});
  return EncodeVoxFile(Placed({WriterModel({64, 64, 16}, voxels)}, placements));
}

// A model of 256 a side (whose entries the reader counts only when it needs the count): solid
// entries at (i, i / 256, 7) with colour 1, then empty entries, shown once at each translation.
Bytes WholeSizedModel(int solid, int empty, const std::vector<std::array<int32_t, 3>>& translations) {
  std::vector<VoxWriterVoxel> voxels;
  // The cast wraps x every 256 entries while y moves on by one: entry 257 is at (1, 1, 7). 65536
  // solid entries just fill the plane; more would start over on the same cells.
  for (int i = 0; i < solid; ++i) voxels.push_back({uint8_t(i), uint8_t(i / 256), 7, 1});
  // Colour 0 marks the entry as empty. Positions repeat after 256 entries, which does no harm as
  // these entries add no voxel.
  for (int i = 0; i < empty; ++i) voxels.push_back({uint8_t(i), 3, 3, 0});
  std::vector<VoxPlacement> placements;
  for (const auto& t : translations) placements.push_back({0, 4, t});
  return EncodeVoxFile(Placed({WriterModel({256, 256, 256}, voxels)}, placements));
}

// The name becomes part of the file name. The test itself puts the quoted file name before the
// reason and a full stop after it, so the reason holds neither.
struct BadCase {
  const char* name;
  Bytes bytes;
  std::string reason;  // after the quoted name
};

std::vector<BadCase> BadCases() {
  // The cuts are taken from these bytes: 15 bytes end inside MAIN's header, which spans bytes 8 to
  // 19, and dropping the last 10 leaves that header whole but its children short.
  const Bytes good = EncodeVoxFile(GoodScene());
  // One solid voxel at the origin, 20 bytes in all. After a SIZE chunk it spans bytes 44 to 63,
  // which is why the reasons about a third chunk name byte 64.
  const Bytes dot = VoxelsChunk(1, {0, 0, 0, 1});
  // The order matters, as the past-parent case is addressed by its index 8 after the list. In
  // too-far-turned the root mirrors x and then shifts by -32767: the first placement covers x -1
  // to 1, the mirror makes that -2 to 0, and the shift reaches -32769, one below the range. Its
  // own translation is harmless, so the limit has to be checked on the composed position.
  std::vector<BadCase> cases = {
      {"empty", {}, "is empty"},
      {"other-format", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0},
       "is neither a .vox file (those begin with \"VOX \") nor a voxel image (those begin with \"3DIMAGE\")"},
      {"version-151", FileOf({SizeChunk(1, 1, 1), dot}, 151), "is a .vox file of version 151; versions 150 and 200 are read"},
      {"version-0", FileOf({SizeChunk(1, 1, 1), dot}, 0), "is a .vox file of version 0; versions 150 and 200 are read"},
      {"cut-in-header", {'V', 'O', 'X', ' ', 150, 0}, "is truncated: it ends within the 8 bytes that begin it"},
      {"cut-in-main-header", Bytes(good.begin(), good.begin() + 15),
       "is truncated: it ends within the header of its MAIN chunk"},
      {"cut-short", Bytes(good.begin(), good.end() - 10), "is truncated: it ends before the end of its MAIN chunk"},
      {"no-main", [] {
         // Valid magic and version with a SIZE chunk where MAIN belongs, put together by hand
         // because FileOf wraps its children in MAIN.
         Bytes bytes = {'V', 'O', 'X', ' ', 150, 0, 0, 0};
         const Bytes size = SizeChunk(1, 1, 1);
         bytes.insert(bytes.end(), size.begin(), size.end());
         return bytes;
       }(),
       "does not begin with a MAIN chunk (its first chunk is SIZE)"},
      {"past-parent", FileOf({VoxChunkBytes("SIZE", Int32s({1, 1, 1, 9}))}, 150, Bytes(100, 0)), ""},
      {"stray-bytes", FileOf({SizeChunk(1, 1, 1), dot, Bytes{'n', 'T', 'R'}}),
       "has a chunk header at byte 64 that runs past the end of its MAIN chunk"},
      {"voxel-outside", FileOf({SizeChunk(2, 3, 4), VoxelsChunk(2, {1, 2, 3, 1, 0, 3, 0, 1})}),
       "has a voxel at (0, 3, 0) outside its model's size 2 x 3 x 4 (model 0)"},
      {"side-zero", FileOf({SizeChunk(0, 4, 4), dot}), "has a model (number 0) of size 0 x 4 x 4; each side must be 1 to 256"},
      {"side-257", FileOf({SizeChunk(1, 257, 1), dot}), "has a model (number 0) of size 1 x 257 x 1; each side must be 1 to 256"},
      {"side-negative", FileOf({SizeChunk(2, 2, -1), dot}), "has a model (number 0) of size 2 x 2 x -1; each side must be 1 to 256"},
      {"size-twice", FileOf({SizeChunk(1, 1, 1), SizeChunk(1, 1, 1), dot}), "has the SIZE chunk at byte 20 without its XYZI chunk"},
      {"size-alone", FileOf({SizeChunk(1, 1, 1)}), "has the SIZE chunk at byte 20 without its XYZI chunk"},
      {"voxels-alone", FileOf({dot}), "has the XYZI chunk at byte 20 without a SIZE chunk before it"},
      {"voxel-count-high", FileOf({SizeChunk(4, 4, 4), VoxelsChunk(1000, {0, 0, 0, 1, 1, 1, 1, 1})}),
       "has the XYZI chunk at byte 44 that claims 1000 voxels but holds room for 2"},
      {"voxel-count-huge", FileOf({SizeChunk(4, 4, 4), VoxelsChunk(-1, {0, 0, 0, 1})}),
       "has the XYZI chunk at byte 44 that claims 4294967295 voxels but holds room for 1"},
      {"size-short", FileOf({VoxChunkBytes("SIZE", Int32s({1, 1})), dot}), "has the SIZE chunk at byte 20 whose content ends early"},
      {"palette-short", FileOf({SizeChunk(1, 1, 1), dot, VoxChunkBytes("RGBA", Bytes(1020, 7))}),
       "has the RGBA chunk at byte 64 whose content ends early"},
      {"transform-short", FileOf({SizeChunk(1, 1, 1), dot, VoxChunkBytes("nTRN", Int32s({0, 0, 1}))}),
       "has the nTRN chunk at byte 64 whose content ends early"},
      {"dict-short", FileOf({SizeChunk(1, 1, 1), dot, VoxChunkBytes("nGRP", Int32s({0, 1000000, 4}))}),
       "has the nGRP chunk at byte 64 whose content ends early"},
      {"group-count-high", FileOf({SizeChunk(1, 1, 1), dot, VoxChunkBytes("nGRP", Int32s({0, 0, 3, 1}))}),
       "has the nGRP chunk at byte 64 whose content ends early"},
      {"no-model", Edited([](VoxWriterScene& s) { s.nodes[3].models = {5}; }),
       "has shape node 3 naming model 5, which does not exist"},
      {"negative-model", Edited([](VoxWriterScene& s) { s.nodes[5].models = {-1}; }),
       "has shape node 5 naming model -1, which does not exist"},
      {"shape-without-model", Edited([](VoxWriterScene& s) { s.nodes[3].models = {}; }),
       "has shape node 3 that names no model"},
      {"no-child", Edited([](VoxWriterScene& s) { s.nodes[0].child = 9; }), "has node 0 whose child node 9 does not exist"},
      {"no-group-child", Edited([](VoxWriterScene& s) { s.nodes[1].children.push_back(77); }),
       "has node 1 whose child node 77 does not exist"},
      {"no-root", Edited([](VoxWriterScene& s) { s.nodes[0].id = 100; }), "has a scene graph without its root node 0"},
      {"same-id", Edited([](VoxWriterScene& s) { s.nodes[4].id = 2; }), "has two nodes with the id 2"},
      {"cycle", Edited([](VoxWriterScene& s) { s.nodes[2].child = 1; }), "has a cycle in its scene graph through node 1"},
      {"own-child", Edited([](VoxWriterScene& s) { s.nodes[0].child = 0; }), "has a cycle in its scene graph through node 0"},
      {"two-parents", Edited([](VoxWriterScene& s) { s.nodes[4].child = 3; }), "has node 3 as the child of two nodes"},
      {"hidden-cycle", Edited([](VoxWriterScene& s) {
         // Hiding the node must not hide the fault: the graph is checked even in parts that would
         // not be shown.
         s.nodes[2].attributes = {{"_hidden", "1"}};
         s.nodes[2].child = 2;
       }),
       "has a cycle in its scene graph through node 2"},
      {"all-empty", EncodeVoxFile(Placed({WriterModel({2, 2, 2}, {{0, 0, 0, 0}, {1, 1, 1, 0}}), WriterModel({3, 3, 3}, {})},
                                         {{0, 4, {0, 0, 0}}, {1, 4, {9, 9, 9}}})),
       "has no solid voxel to show"},
      {"no-models", FileOf({}), "has no solid voxel to show"},
      {"all-hidden", Edited([](VoxWriterScene& s) { s.nodes[0].attributes = {{"_hidden", "1"}}; }),
       "has no solid voxel to show"},
      {"root-layer-hidden", Edited([](VoxWriterScene& s) {
         // Entry i of layers says whether layer i is hidden, so index 3 hides the root, and with
         // it everything beneath.
         s.nodes[0].layer = 3;
         s.layers = {false, false, false, true};
       }),
       "has no solid voxel to show"},
      {"too-wide", EncodeVoxFile(Placed({WriterModel({1, 1, 1}, {{0, 0, 0, 1}})}, {{0, 4, {0, 0, 0}}, {0, 4, {0, 2048, 0}}})),
       "measures 1 x 2049 x 1 voxels once placed; at most 2048 a side are read"},
      {"too-far", Edited([](VoxWriterScene& s) { s.nodes[2].frames[0] = {{"_t", "0 0 40000"}}; }),
       "places model 0 beyond the coordinates -32768 to 32767 that are read"},
      {"too-far-turned", Edited([](VoxWriterScene& s) { s.nodes[0].frames[0] = {{"_r", "20"}, {"_t", "-32767 0 0"}}; }),
       "places model 0 beyond the coordinates -32768 to 32767 that are read"},
      {"too-many", TooManyVoxels(), "places more than 67108864 solid voxels, the most that are read"},
      {"too-many-whole-sized", WholeSizedModel(65536, 0, std::vector<std::array<int32_t, 3>>(1025, {0, 0, 0})),
       "places more than 67108864 solid voxels, the most that are read"},
      {"all-empty-whole-sized", WholeSizedModel(0, 300, {{0, 0, 0}, {5, 0, 0}}), "has no solid voxel to show"},
  };
  // The SIZE chunk claims 16 content bytes: more than its MAIN chunk holds, and, without the
  // bytes after MAIN, more than the file holds.
  cases[8].reason = "has the SIZE chunk at byte 20 whose size runs past the end of its MAIN chunk";
  // The file is 44 bytes long: 20 before the chunk, 12 of chunk header and 12 of content.
  Bytes pastFile = FileOf({VoxChunkBytes("SIZE", Int32s({1, 1, 1}))});
  // Byte 24 is the low byte of the chunk's content size, right after the four letters of its id. A
  // size of 16 would end the chunk at byte 48, four past the end of the file.
  pastFile[24] = 16;
  cases.push_back({"past-file", pastFile, "has the SIZE chunk at byte 20 whose size runs past the end of the file"});
  Bytes pastParent = cases[8].bytes;
  // The content would now end at 20 + 12 + 40 = 72. MAIN ends at byte 48, but the 100 trailing
  // bytes carry the file to 148, so it is the parent's end that is crossed and not the file's.
  pastParent[24] = 40;
  cases[8].bytes = pastParent;
  // The byte holds the column of the first row's entry in bits 0 and 1, the second row's in bits 2
  // and 3, and the signs in bits 4 to 6. So 0 uses column 0 twice, 3, 12 and 15 name a column 3
  // that does not exist, and 128 sets a bit beyond the signs. The others are not one plain number.
  for (const char* rotation : {"0", "3", "12", "15", "128", "-4", "abc", "", "4 4", "4x", "+"})
    cases.push_back({"rotation", WithFrameValue("_r", rotation),
                     std::string("has node 2 whose rotation \"") + rotation + "\" is no rotation"});
  // Too few numbers, no numbers, one too many, one too large for 32 bits, none at all, commas for
  // spaces, and a letter left over after the third number.
  for (const char* translation : {"1 2", "a b c", "1 2 3 4", "99999999999 0 0", "", "1,2,3", "1  2 3x"})
    cases.push_back({"translation", WithFrameValue("_t", translation),
                     std::string("has node 2 whose translation \"") + translation + "\" is not three whole numbers"});
  return cases;
}

TEST(VoxBadFile, EachGivesItsReasonNamingTheFileAndLeavesTheModelEmpty) {
  for (const BadCase& c : BadCases()) {
    // The rotation cases share one name, and so do the translation cases, so each write must
    // replace the bytes of the case before.
    const std::string name = std::string("bad-") + c.name + ".vox";
    VoxelModel model;
    // The model starts out filled in its voxel list, its grid and its bounds, so the checks below
    // notice if a refused read leaves any of that behind.
    model.voxels.push_back({1, 2, 3, 4, 0});
    model.grid.cells.reset(new uint8_t[1]{4});
    model.grid.size = {1, 1, 1};
    model.maxX = 5;
    ASSERT_TRUE(WriteBytesFile(name, c.bytes, "wb, type= memory"));
    // Not empty, so that a reader which only appended to the reason or left it alone would fail.
    std::string reason = "stale";
    EXPECT_FALSE(ReadModelFile(name, {}, model, reason)) << name;
    EXPECT_EQ(reason, "\"" + name + "\" " + c.reason + ".") << name;
    EXPECT_TRUE(ModelIsEmpty(model)) << name;
    // An empty model has its largest coordinates one below its smallest, so a loop from minimum to
    // maximum runs zero times.
    EXPECT_EQ(BoxOf(model), (ModelBox{0, 0, 0, -1, -1, -1})) << name;
  }
}

TEST(VoxBadFile, AFileThatIsNotThereCannotBeOpened) {
  VoxelModel model;
  std::string reason;
  EXPECT_FALSE(ReadModelFile("/nonexistent/folder/model.vox", {}, model, reason));
  EXPECT_EQ(reason, "\"/nonexistent/folder/model.vox\" cannot be opened (No such file or directory).");
}

TEST(VoxBadFile, AFolderCannotBeOpened) {
  VoxelModel model;
  std::string reason;
  EXPECT_FALSE(ReadModelFile(".", {}, model, reason));
  // Searching backwards from position 0 can match only at the start, so this compares a prefix.
  // The system's text inside the brackets is left open.
  EXPECT_EQ(reason.rfind("\".\" cannot be opened (", 0), 0u) << reason;
}

TEST(VoxBadFile, TheNameInTheReasonStaysOnOneLine) {
  VoxelModel model;
  std::string reason;
  // A single byte is enough, since this test looks at the name and not at which reason follows it.
  ASSERT_TRUE(WriteBytesFile("two\nlines.vox", {'x'}, "wb, type= memory"));
  EXPECT_FALSE(ReadModelFile("two\nlines.vox", {}, model, reason));
  EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
  EXPECT_EQ(reason.rfind("\"two?lines.vox\" ", 0), 0u) << reason;
}

TEST(VoxBadFile, TheLimitsThemselvesAreRead) {
  // 2048 a side after placement, and a model of 256 a side.
  const ModelRead wide = ReadVoxScene(
      "widest.vox", Placed({WriterModel({1, 1, 1}, {{0, 0, 0, 1}})}, {{0, 4, {0, 0, 0}}, {0, 4, {0, 2047, 0}}}));
  EXPECT_TRUE(wide.read) << wide.reason;
  // The pivot is at half the size, 128, so coordinates 0 and 255 land at -128 and 127.
  const ModelRead big = ReadVoxScene(
      "biggest.vox", Placed({WriterModel({256, 256, 256}, {{0, 0, 0, 1}, {255, 255, 255, 2}})}, {{0, 4, {0, 0, 0}}}));
  ASSERT_TRUE(big.read) << big.reason;
  EXPECT_EQ(BoxOf(big.model), (ModelBox{-128, -128, -128, 127, 127, 127}));
  // Only solid entries count towards ModelMaxVoxels: 1025 instances of 65536 entries, of which
  // 100 are solid, in a small box and in a large sparse one.
  for (const int32_t step : {0, 1}) {
    std::vector<std::array<int32_t, 3>> translations;
    // With step 1 the instances share 5 x 5 positions 350 apart, 41 on each; with step 0 all of
    // them share one.
    for (int32_t i = 0; i < 1025; ++i) translations.push_back({(i % 5) * 350 * step, (i / 5 % 5) * 350 * step, 0});
    // 100 solid and 65436 empty entries make 65536, so counting every entry would go over the
    // limit, while the solid ones come to just 102500.
    const ModelRead many = ReadModelBytes("many-empty.vox", WholeSizedModel(100, 65436, translations));
    ASSERT_TRUE(many.read) << step << ": " << many.reason;
    // Instances on the same spot merge: 100 voxels for one position, 25 * 100 = 2500 for the
    // spread. There x reaches 99 - 128 + 4 * 350 = 1371 and y reaches 0 - 128 + 1400 = 1272.
    EXPECT_EQ(VoxelsOf(many.model).size(), step == 0 ? 100u : 2500u) << step;
    EXPECT_EQ(BoxOf(many.model), step == 0 ? (ModelBox{-128, -128, -121, -29, -128, -121})
                                           : (ModelBox{-128, -128, -121, 1371, 1272, -121}))
        << step;
  }
}

TEST(VoxBadFile, EveryCutOfAGoodFileIsRefusedWithAReason) {
  const Bytes good = EncodeVoxFile(GoodScene());
  // Takes every length from 0 to one byte short of the whole, so the cuts fall inside headers,
  // sizes and contents alike.
  for (size_t length = 0; length < good.size(); ++length) {
    const ModelRead read = ReadModelBytes("cut.vox", Bytes(good.begin(), good.begin() + length));
    ASSERT_FALSE(read.read) << length;
    EXPECT_EQ(read.reason.rfind("\"cut.vox\" ", 0), 0u) << read.reason;
    EXPECT_TRUE(ModelIsEmpty(read.model));
  }
  // The whole file must still be read; otherwise the refusals above could have a cause other than
  // the cut.
  EXPECT_TRUE(ReadModelBytes("cut.vox", good).read);
}

}  // namespace
