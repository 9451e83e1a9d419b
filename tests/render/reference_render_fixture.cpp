/*
 * Draws the expected picture in plain code, one pixel at a time, and compares it with a real
 * window. Pass sets up the buffer, works out matrices and shade tables, projects the objects with
 * a depth test, turns the shade references into colours and copies the result to a modelled
 * window. The buffer, the shade tables and the last bitmap live on between passes, so the outcome
 * of a pass can depend on those before it. Pending requests are modelled by counting the points
 * where the projection looks for one, which lets a test abandon a pass at a chosen check.
 */
#include "tests/render/reference_render_fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <sstream>

#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/win/win.h"

namespace {

constexpr uint32_t RefReshade = 0x04;
constexpr uint32_t RefKeepBuffer = 0x20;
// Held as the bits of a float, which SetUpBuffers casts to a depth. The sign bit is set, so the
// depth is negative, and larger z values win.
constexpr uint32_t ClearDepth = 0xE258D727u;
// Id 255 with index 0: ConvertPixel reads it from the background table, so a pixel that no voxel
// takes shows the background.
constexpr uint32_t ClearRef = 0xFF000000u;
constexpr int64_t MaxHeight = 1280;
constexpr int64_t MaxWindowRows = 8192;
constexpr int32_t TableRoom = 1024;

// (extent + 1) / 32 x 32 + 32 in integer arithmetic. Departure: a negative
// extent, which no window rectangle has, counts as 0.
int64_t Rounded(int64_t extent) { return (std::max<int64_t>(extent, 0) + 1) / 32 * 32 + 32; }

// The buffer height of a window of h rows: the rounded height, cut to 1280 rows. Departure: a
// window taller than 1280 rows gets its whole rounded height (the tallest window surface,
// 8192 rows, rounded at most), so that its top rows show the picture too.
int64_t BufferRows(int64_t h) {
  // 600 rows give 601 / 32 = 18, then 18 x 32 + 32 = 608. 1280 rows would round to 1312 and are
  // cut to 1280, while 1281 rows keep their 1312.
  if (h <= MaxHeight) return std::min(Rounded(h), MaxHeight);
  return Rounded(std::min(h, MaxWindowRows));
}

// Round to nearest, halves to even, in the default rounding mode. Departure: a value outside
// the int32 range (or not a number) gives a position that draws nothing.
int64_t RoundEven(float value) {
  const float rounded = std::nearbyint(value);
  // The test is written as a negation so that a value that is not a number fails it too. INT64_MIN
  // / 4 stays far below zero even after a splat's width or height is added, and cannot overflow.
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) return INT64_MIN / 4;
  return static_cast<int64_t>(rounded);
}

// trunc(extent). Departure: an extent of 2^30 - 1 or more (far beyond any buffer) is cut to
// 2^30 - 1, and one that is not a number counts as 0.
int64_t SplatExtent(double extent) {
  constexpr double limit = 1073741823.0;
  // This has to come before the cut: std::min would pass the value through, and converting it to
  // an integer is undefined.
  if (std::isnan(extent)) return 0;
  return static_cast<int64_t>(std::trunc(std::min(extent, limit)));
}

}  // namespace

void ReferenceWindow::Resize(int32_t newWidth, int32_t newHeight) {
  newWidth = std::max(newWidth, 0);
  newHeight = std::max(newHeight, 0);
  // The overlapping lower-left part is kept and new pixels start at 0. The members change only
  // after the copy, which still reads the old picture.
  std::vector<uint32_t> resized(size_t(newWidth) * newHeight, 0);
  for (int32_t y = 0; y < std::min(height, newHeight); ++y) {
    for (int32_t x = 0; x < std::min(width, newWidth); ++x) {
      resized[size_t(y) * newWidth + x] = Pixel(x, y);
    }
  }
  width = newWidth;
  height = newHeight;
  pixels = std::move(resized);
}

void ReferenceWindow::Fill(const RECTL& rect, uint32_t colour) {
  // The right and top edges are exclusive, and the rectangle is clipped to the window, so an empty
  // or outlying one fills nothing.
  for (int64_t y = std::max<int64_t>(rect.yBottom, 0); y < std::min<int64_t>(rect.yTop, height);
       ++y) {
    for (int64_t x = std::max<int64_t>(rect.xLeft, 0); x < std::min<int64_t>(rect.xRight, width);
         ++x) {
      pixels[size_t(y) * width + size_t(x)] = colour & 0xFFFFFFu;
    }
  }
}

void ReferenceRenderer::AdoptTable(const ShadeTable* table) {
  if (!table) return;
  // Takes a copy, so that later writes to the program's table do not reach the reference. The
  // address is the key, a second call replaces the copy, and the table must hold DirectionCount()
  // entries.
  tables_[table] = std::vector<int32_t>(table, table + DirectionCount());
}

void ReferenceRenderer::AdoptTables(const SceneList& scene) {
  const int32_t count = std::min(scene.count.load(), SceneCapacity);
  for (int32_t i = 0; i < count; ++i) {
    // Tables of scene objects are copied afresh even when known; the loop below only adds those
    // not yet held.
    if (scene.items[i]) AdoptTable(scene.items[i]->shadeTable);
  }
  // Id 255 is left out because it belongs to the background.
  for (int id = 0; id < 255; ++id) {
    if (ObjectShadeTables[id] && !tables_.count(ObjectShadeTables[id])) {
      AdoptTable(ObjectShadeTables[id]);
    }
  }
}

// Gives null for a table that was never adopted.
const std::vector<int32_t>* ReferenceRenderer::TableOf(const ShadeTable* table) const {
  auto found = tables_.find(table);
  return found == tables_.end() ? nullptr : &found->second;
}

// Buffer set-up: sizes, table 255 and the clear.
void ReferenceRenderer::SetUpBuffers(const RECTL& rect, uint32_t background) {
  // The subtraction is done in 64 bits, so extreme window coordinates do not overflow.
  bufferWidth_ = static_cast<int32_t>(Rounded(int64_t{rect.xRight} - rect.xLeft));
  bufferHeight_ = static_cast<int32_t>(BufferRows(int64_t{rect.yTop} - rect.yBottom));
  haveBackgroundTable_ = true;
  backgroundTable_[0] = static_cast<int32_t>(background);
  // Overwrites each pixel even when the size stays the same; this is the clear.
  frame_.assign(size_t(bufferWidth_) * bufferHeight_,
                Pixel{std::bit_cast<float>(ClearDepth), ClearRef});
  picture_.assign(size_t(bufferWidth_) * bufferHeight_ * 3, 0);
}

// ShadeRotationOf.
void ReferenceRenderer::PrepareShadeRotation(const Mat4& m) {
  // Subtracting the image of the origin removes the translation, and normalising removes the zoom.
  // What is left are the directions that the object's x and y axes take.
  const Vec3 o = TransformPoint(m, Vec3{0, 0, 0});
  const Vec3 a = VecNormalise(VecSub(TransformPoint(m, Vec3{1, 0, 0}), o));
  const Vec3 b = VecNormalise(VecSub(TransformPoint(m, Vec3{0, 1, 0}), o));
  const double h = std::sqrt(double(a.x) * a.x + double(a.y) * a.y);
  double cz = 1.0, sz = 0.0;
  Mat4 r1 = MatIdentity();
  // With the x axis pointing along z there is no angle about z to read, and the division would
  // fail, so that turn stays the identity. Otherwise a = (0.6, 0.8, 0) gives h = 1, cz = 0.6 and
  // sz = 0.8.
  if (!(h < 1e-8)) {
    cz = a.x / h;
    sz = a.y / h;
    r1.m[0][0] = r1.m[1][1] = cz;
    r1.m[1][0] = sz;
    r1.m[0][1] = -sz;
  }
  Mat4 r2 = MatIdentity();
  r2.m[0][0] = r2.m[2][2] = h;
  r2.m[2][0] = a.z;
  r2.m[0][2] = -a.z;
  // The two matrices together turn a back onto the x axis. For a plain rotation b then lies in the
  // y-z plane, and its y and z are the cosine and sine of the remaining turn about x.
  const Vec3 bTurned = TransformPoint(MatMultiply(r1, r2), b);
  rotation_.cx = bTurned.y;
  rotation_.sx = bTurned.z;
  rotation_.cy = static_cast<float>(h);
  // The sign fits ComputeShadeTable, where the direction (1, 0, 0) ends with z = -sy, which must
  // equal a.z.
  rotation_.sy = -a.z;
  rotation_.cz = static_cast<float>(cz);
  rotation_.sz = static_cast<float>(sz);
}

// ComputeShadeTable.
void ReferenceRenderer::ComputeShadeTable(std::vector<int32_t>& table, int32_t colour, int slot,
                                          Vec3 L, float b) const {
  const Rotation& r = rotation_;
  const int count = DirectionCount();
  // The table grows when too short and is never cut.
  if (table.size() < size_t(count)) table.resize(count);
  for (int i = 0; i < count; ++i) {
    const Vec3 d = DirectionAt(i);
    // Turns about x, then y, then z. PrepareShadeRotation splits the matrix in this order, and
    // another order would give other normals.
    const float y1 = d.y * r.cx - d.z * r.sx;
    const float z1 = d.y * r.sx + d.z * r.cx;
    const float x2 = d.x * r.cy + z1 * r.sy;
    const float z2 = z1 * r.cy - d.x * r.sy;
    const float x3 = x2 * r.cz - y1 * r.sz;
    const float y3 = x2 * r.sz + y1 * r.cz;
    const Vec3 n{x3, y3, z2};
    // A normal that faces sideways or away gets -1, which makes the projection skip its voxels.
    if (n.z <= 0.0f) {
      table[i] = -1;
      continue;
    }
    float dot = (n.x * L.x + n.y * L.y) + n.z * L.z;
    if (dot < 0.0f) {
      // Faces turned from the light get a dark ramp that ignores colour and brightness: dot -0.5
      // gives 14 - 6 = 8. The number is the whole packed value, so it fills only the lowest
      // channel.
      const float ramp = 14.0f + std::nearbyint(12.0f * dot);
      table[i] = ramp < 0.0f ? 0 : static_cast<int32_t>(ramp);
      continue;
    }
    if (slot >= 0 && slot <= 2) {
      // The z part of the light mirrored at the normal, that is, how much of it goes to the
      // viewer. Only the first three list slots get this highlight.
      const float rr =
          (2.0f * n.z * (n.x * L.x + n.y * L.y) + (n.z * n.z - n.x * n.x - n.y * n.y) * L.z) /
          (n.x * n.x + n.y * n.y + n.z * n.z);
      // The fourth power is even, so without the test a reflection away from the viewer would
      // brighten as well. Light and normal both along z give rr = 1 and dot = 1.6.
      if (rr > 1e-6) dot = static_cast<float>(dot + 0.6 * std::pow(double(rr), 4));
    }
    const float intensity = dot * b;
    int32_t channels[3];
    for (int c = 0; c < 3; ++c) {
      const int32_t value = (colour >> (16 - 8 * c)) & 0xFF;
      // With intensity 1.6 a channel of 128 becomes 204.8, rounded to 205, and one of 200 becomes
      // 320, cut to 255.
      const float scaled = std::nearbyint(static_cast<float>(value) * intensity);
      // Departure: negative and not-a-number products clamp at 0.
      channels[c] = scaled > 255.0f ? 255 : scaled > 0.0f ? static_cast<int32_t>(scaled) : 0;
    }
    table[i] = channels[0] * 65536 + channels[1] * 256 + channels[2];
  }
}

// Checks are numbered from 0, and the number is compared before this check is recorded. Once set,
// the request stays pending for the rest of the pass. Plane -1 stands for the check on entry.
bool ReferenceRenderer::RequestPending(const VoxelObject& object, int32_t plane) {
  if (request_.when == ReferenceRequest::When::atCheck &&
      int32_t(checks_.size()) == request_.check) {
    pending_ = true;
  }
  checks_.push_back({&object, plane});
  return pending_;
}

// ProjectVoxelObject.
int ReferenceRenderer::ProjectVoxelObject(const VoxelObject& object, const Mat4& m,
                                          uint32_t passFlags, int refinePending) {
  if (passFlags & RefKeepBuffer) return 0;
  // Comes before the test for objects that cannot be drawn, so such an object still counts as one
  // check; a kept buffer counts none.
  if (RequestPending(object, -1)) return 1;
  // Departure: objects that the projection tables cannot hold are not drawn.
  if (object.id < 0 || object.id > 254 || !object.shadeTable || !ObjectShadeTables[object.id] ||
      object.sizeX > TableRoom || object.sizeY > TableRoom) {
    return 0;
  }
  const VoxelSlice* slices = refinePending ? object.quarterSlices : object.fullSlices;
  if (!slices) return 0;
  const float s = refinePending ? object.quarterStep : 1.0f;
  if (!tables_.count(object.shadeTable)) AdoptTable(object.shadeTable);
  const std::vector<int32_t>& shade = tables_.at(object.shadeTable);
  const uint32_t tagBase = static_cast<uint32_t>(object.id) << 24;

  // Rows 0 to 2 are the moves on screen for one voxel step in x, y and z, and row 3 is the
  // translation. They are cut to float here because the rounding of the later sums decides pixels.
  Vec3 r[4];
  for (int row = 0; row < 4; ++row) {
    r[row] = Vec3{float(m.m[row][0]), float(m.m[row][1]), float(m.m[row][2])};
  }
  std::vector<Vec3> xTable(object.sizeX), yTable(object.sizeY);
  for (int32_t i = 0; i < object.sizeX; ++i) {
    xTable[i] = Vec3{float(i) * r[0].x, float(i) * r[0].y, float(i) * r[0].z};
  }
  for (int32_t j = 0; j < object.sizeY; ++j) {
    yTable[j] = Vec3{float(j) * r[1].x, float(j) * r[1].y, float(j) * r[1].z};
  }

  const float ux = s * r[0].x, uy = s * r[0].y;
  const float vx = s * r[1].x, vy = s * r[1].y;
  const float wx = r[2].x, wy = r[2].y;
  // The images of the eight corners of one voxel step; their bounding box gives the splat size.
  // The z edge is not multiplied by the step.
  const float cx[8] = {0, ux, vx, wx, ux + vx, ux + wx, vx + wx, ux + vx + wx};
  const float cy[8] = {0, uy, vy, wy, uy + vy, uy + wy, vy + wy, uy + vy + wy};
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 8; ++i) {
    if (cx[i] < minX) minX = cx[i];
    if (cx[i] > maxX) maxX = cx[i];
    if (cy[i] < minY) minY = cy[i];
    if (cy[i] > maxY) maxY = cy[i];
  }
  // The 0.01 keeps an extent just under a whole number from losing a pixel: 1.995 becomes 2.005
  // and is cut to 2, not 1.
  const int64_t w0 = SplatExtent(maxX - minX + 0.01);
  const int64_t h0 = SplatExtent(maxY - minY + 0.01);
  const bool onePixel = w0 == 0 && h0 == 0;
  const int64_t width = w0 + 1, height = h0 + 1;

  for (int32_t k = 0; k < object.sizeZ; ++k) {
    const VoxelSlice& slice = slices[k];
    // A plane without a voxel list is passed over before the check, so it does not count as one.
    if (!slice.voxels) continue;
    if (RequestPending(object, k)) return 10 * k <= object.sizeZ ? 1 : 2;
    const float pz = slice.planeZ;
    const Vec3 origin{pz * r[2].x + r[3].x, pz * r[2].y + r[3].y, pz * r[2].z + r[3].z};
    bool havePrevious = false;
    int32_t previousX = 0, previousY = 0;
    Vec3 p{0, 0, 0};
    for (int32_t n = 0; n < slice.count; ++n) {
      const SurfaceVoxel& v = slice.voxels[n];
      const uint16_t normal = static_cast<uint16_t>(v.normalIndex);
      // A skipped voxel leaves the previous position alone, so the next step is measured from the
      // last voxel that was not skipped.
      if (shade.at(normal) < 0) continue;
      const uint32_t tag = uint32_t{normal} | tagBase;
      // Within a row the position is the previous one plus a table entry, not a fresh product: the
      // float sums can differ in the last bits and round to another pixel. The x values must not
      // fall, since a negative step is outside the table and at() throws.
      if (havePrevious && v.y == previousY) {
        const int32_t dx = v.x - previousX;
        const Vec3 step = dx == 1 ? r[0] : xTable.at(dx);
        p = Vec3{p.x + step.x, p.y + step.y, p.z + step.z};
      } else {
        const Vec3 a = xTable.at(v.x), b = yTable.at(v.y);
        // The order of the additions matters, as float sums depend on it.
        p = Vec3{(a.x + b.x) + origin.x, (a.y + b.y) + origin.y, (a.z + b.z) + origin.z};
      }
      const int64_t sx = RoundEven(p.x), sy = RoundEven(p.y);
      const float z = p.z;
      auto test = [&](int64_t x, int64_t y) {
        Pixel& pixel = frame_[size_t(y) * bufferWidth_ + size_t(x)];
        // At equal depth the voxel drawn first stays, and a z that is not a number never passes.
        if (z > pixel.depth) {
          pixel.depth = z;
          pixel.shadeRef = tag;
        }
      };
      if (onePixel) {
        if (sx >= 0 && sx < bufferWidth_ && sy >= 0 && sy < bufferHeight_) test(sx, sy);
      } else {
        // The rows sy .. sy + height - 1 that lie inside.
        for (int64_t y = std::max<int64_t>(sy, 0);
             y < std::min<int64_t>(sy + height, bufferHeight_); ++y) {
          // The right column is inclusive. In a buffer 96 wide, a 2-wide splat at 95 has right =
          // 96, cut to 95, so one column is drawn. A splat that starts past the edge has left >
          // right and draws none.
          int64_t left = sx, right = sx + width - 1;
          if (right < 0) continue;
          if (left < 0) left = 0;
          if (right >= bufferWidth_) right = bufferWidth_ - 1;
          for (int64_t x = left; x <= right; ++x) test(x, y);
        }
      }
      // Also set when the splat fell outside the buffer, so that the row goes on stepping from
      // there.
      havePrevious = true;
      previousX = v.x;
      previousY = v.y;
    }
  }
  return 0;
}

uint32_t ReferenceRenderer::ConvertPixel(uint32_t v) {
  // The colour is looked up here and not during projection, so a kept buffer takes on new shades
  // without being projected again.
  const uint32_t id = v >> 24;
  const uint32_t index = v & 0xFFFFFFu;
  int32_t colour;
  if (id == 255) {
    colour = backgroundTable_[index];
  } else if (!ObjectShadeTables[id]) {
    colour = 0;  // Departure: no table, black.
  } else {
    if (!tables_.count(ObjectShadeTables[id])) AdoptTable(ObjectShadeTables[id]);
    colour = tables_.at(ObjectShadeTables[id]).at(index);
  }
  return static_cast<uint32_t>(colour);
}

// PresentImage: the bitmap becomes the picture, blitted with its lower-left corner
// at the window's and clipped by the window.
void ReferenceRenderer::Present() {
  // The bitmap is a copy, so Repaint can show the last finished picture even after a later pass
  // has cleared the buffer and been abandoned.
  haveBitmap_ = true;
  bitmapWidth_ = bufferWidth_;
  bitmapHeight_ = bufferHeight_;
  bitmap_.resize(size_t(bitmapWidth_) * bitmapHeight_);
  for (size_t k = 0; k < bitmap_.size(); ++k) {
    bitmap_[k] = uint32_t{picture_[3 * k]} | uint32_t{picture_[3 * k + 1]} << 8 |
                 uint32_t{picture_[3 * k + 2]} << 16;
  }
  Repaint();
}

void ReferenceRenderer::Repaint() {
  if (!haveBitmap_) return;
  // Window pixels beyond the bitmap keep what they had.
  for (int32_t y = 0; y < std::min(bitmapHeight_, window.height); ++y) {
    for (int32_t x = 0; x < std::min(bitmapWidth_, window.width); ++x) {
      window.pixels[size_t(y) * window.width + x] = bitmap_[size_t(y) * bitmapWidth_ + x];
    }
  }
}

// RenderPass.
int ReferenceRenderer::Pass(const ViewState& view, const RECTL& rect, uint32_t passFlags,
                            int refinePending, const ReferenceLighting& lighting,
                            const ReferenceRequest& request) {
  request_ = request;
  // Starts afresh in each pass, so a request from an earlier pass does not carry over, and
  // clearing the checks restarts their numbers at 0.
  pending_ = request.when == ReferenceRequest::When::beforePass;
  checks_.clear();
  const Vec3 light = lighting.light;
  const int32_t count = std::min(view.scene.count.load(), SceneCapacity);
  // An empty scene only fills the window; the buffer, the bitmap and the first-pass mark stay as
  // they are.
  if (count <= 0) {
    window.Fill(rect, lighting.background);
    return 0;
  }
  if ((passFlags & RefKeepBuffer) && !firstPass_) {
    // Departure: a kept buffer must fit the window's rounded size, else it is rebuilt.
    const int64_t needWidth = Rounded(int64_t{rect.xRight} - rect.xLeft);
    const int64_t needHeight = BufferRows(int64_t{rect.yTop} - rect.yBottom);
    // Dropping the flag does two things: the buffer is set up again below, and ProjectVoxelObject,
    // which gets the same flags, draws into it.
    if (needWidth != bufferWidth_ || needHeight != bufferHeight_) passFlags &= ~RefKeepBuffer;
  }
  if (firstPass_ || !(passFlags & RefKeepBuffer)) SetUpBuffers(rect, lighting.background);
  firstPass_ = 0;

  std::vector<Mat4> objectToView(count);
  for (int32_t i = 0; i < count; ++i) {
    const VoxelObject* object = view.scene.items[i];
    const int32_t kind = view.scene.kinds[i];
    if (!object) continue;
    // Only kind 2 gets a matrix and is projected later. Kinds 0 and 1 are shaded with the rotation
    // that the last kind 2 object left, so the list order matters.
    if (kind == 2) {
      objectToView[i] = MatMultiply(object->model, view.viewMatrix);
      if (object->shadeTable) PrepareShadeRotation(objectToView[i]);
    } else if (kind != 0 && kind != 1) {
      continue;
    }
    // Shading must be finished before the projection, which reads the sign of each entry to skip
    // voxels.
    if (object->shadeTable && (passFlags & RefReshade) && DirectionCount() > 0) {
      if (!tables_.count(object->shadeTable)) AdoptTable(object->shadeTable);
      ComputeShadeTable(tables_[object->shadeTable], object->colour, i, light, lighting.brightness);
    }
  }

  for (int32_t i = 0; i < count; ++i) {
    const VoxelObject* object = view.scene.items[i];
    if (!object || view.scene.kinds[i] != 2) continue;
    const int result = ProjectVoxelObject(*object, objectToView[i], passFlags, refinePending);
    if (result == 0) continue;
    // Only an early stop at list index 0 gives up the pass, leaving window and bitmap as they
    // were. A later stop ends the drawing, and what is in the buffer so far is still shown.
    if (result == 1 && i == 0) return 1;
    break;
  }

  for (size_t k = 0; k < frame_.size(); ++k) {
    const uint32_t colour = ConvertPixel(frame_[k].shadeRef);
    picture_[3 * k] = uint8_t(colour);
    picture_[3 * k + 1] = uint8_t(colour >> 8);
    picture_[3 * k + 2] = uint8_t(colour >> 16);
  }
  Present();
  return 0;
}

// Returns an empty string when all pixels agree, else a description for the test's message.
std::string CompareWindow(HWND window, const ReferenceWindow& expected) {
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return "the window has no pixels";
  // Held for the whole comparison, so that the size and the pixels belong to one state of the
  // surface.
  std::lock_guard<std::mutex> guard(surface->mutex());
  std::ostringstream out;
  if (surface->width() != expected.width || surface->height() != expected.height) {
    out << "window is " << surface->width() << " x " << surface->height() << ", expected "
        << expected.width << " x " << expected.height;
    return out.str();
  }
  int64_t wrong = 0;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
  for (int32_t y = 0; y < expected.height; ++y) {
    for (int32_t x = 0; x < expected.width; ++x) {
      const uint32_t actual = surface->pixel(x, y);
      const uint32_t want = expected.Pixel(x, y);
      if (actual == want) continue;
      // Only the first four differences are written out; the rest are counted and widen the
      // bounds, which keeps the message short.
      if (++wrong <= 4) {
        out << std::hex << "(" << std::dec << x << ", " << y << ") is " << std::hex << actual
            << ", expected " << want << std::dec << "; ";
      }
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  if (wrong == 0) return "";
  out << wrong << " pixels differ within (" << minX << ", " << minY << ")-(" << maxX << ", " << maxY
      << ")";
  return out.str();
}
