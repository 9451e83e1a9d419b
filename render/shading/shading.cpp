/*
 * Reduces an object's matrix to three cosine and sine pairs, rotates the table directions with
 * them and works out one entry per direction. ComputeShadeTable gathers the inputs, fetches the
 * shared columns and hands the whole range to the routine of the current vector way. The vector
 * routines repeat the arithmetic of RotateDirection and ShadeEntry step by step, so a change to
 * either has to be made there too.
 */
#include "render/shading/shading.h"

#include <cmath>

#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "render/rounding.h"
#include "render/shading/shading_rows.h"

ShadeRotation ShadeRotationOf(const SceneObject& object) {
  const Mat4& m = object.objectToView;
  // Subtracting the moved origin drops the translation and normalising drops the zoom, which
  // leaves the view-space images of the x and y axes.
  Vec3 origin = TransformPoint(m, Vec3{0.0f, 0.0f, 0.0f});
  Vec3 a = VecNormalise(VecSub(TransformPoint(m, Vec3{1.0f, 0.0f, 0.0f}), origin));
  Vec3 b = VecNormalise(VecSub(TransformPoint(m, Vec3{0.0f, 1.0f, 0.0f}), origin));

  double h = std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y);
  double cz = 1.0;
  double sz = 0.0;
  Mat4 turnToXz = MatIdentity();
  // An x axis along the view's z has no angle in the xy plane; the turn about z then stays zero
  // instead of dividing by almost nothing.
  if (!(h < 1e-8)) {
    cz = a.x / h;
    sz = a.y / h;
    turnToXz.m[0][0] = cz;
    turnToXz.m[1][1] = cz;
    turnToXz.m[1][0] = sz;
    turnToXz.m[0][1] = -sz;
  }
  Mat4 turnToX = MatIdentity();
  turnToX.m[0][0] = h;
  turnToX.m[2][2] = h;
  turnToX.m[2][0] = a.z;
  turnToX.m[0][2] = -a.z;
  // Undoing the z and y turns brings a onto the x axis, so b then lies in the yz plane and gives
  // the cosine and sine about x.
  Vec3 bTurned = TransformPoint(MatMultiply(turnToXz, turnToX), b);

  return ShadeRotation{bTurned.y,
                       bTurned.z,
                       static_cast<float>(h),
                       -a.z,
                       static_cast<float>(cz),
                       static_cast<float>(sz)};
}

Vec3 RotateDirection(const ShadeRotation& r, Vec3 d) {
  float y1 = d.y * r.cx - d.z * r.sx;
  float z1 = d.y * r.sx + d.z * r.cx;
  float x2 = d.x * r.cy + z1 * r.sy;
  float z2 = z1 * r.cy - d.x * r.sy;
  float x3 = x2 * r.cz - y1 * r.sz;
  float y3 = x2 * r.sz + y1 * r.cz;
  return Vec3{x3, y3, z2};
}

namespace {

// One channel times the intensity, rounded with halves to even and kept within 0..255 (also
// for a negative or not-a-number intensity, which would otherwise spill into the next channel).
int32_t ScaleChannel(int32_t channel, float intensity) {
  float scaled = static_cast<float>(channel) * intensity;
  if (scaled >= 255.0f) return 255;
  // The negated test also catches not-a-number. Channel 5 at intensity 0.5 gives 2.5 and goes on
  // to round to 2.
  if (!(scaled > 0.0f)) return 0;
  return RoundHalfEven(scaled);
}

}  // namespace

int32_t ShadeEntry(Vec3 n, Vec3 light, float brightness, int32_t colour, bool highlight) {
  if (n.z <= 0.0f) return -1;
  float planar = n.x * light.x + n.y * light.y;
  float dot = planar + n.z * light.z;
  if (dot < 0.0f) {
    // 14 + round(12 dot), never below 0; beyond -14.5 the sum is negative anyway.
    float ramp = 12.0f * dot;
    if (ramp < -14.5f) return 0;
    // Colour and brightness play no part here: dot -0.5 gives 14 - 6 = 8, which lands in the blue
    // byte alone.
    return 14 + RoundHalfEven(ramp);
  }
  if (highlight) {
    // The z component of the light mirrored about n: the cosine towards the viewer.
    float reflected = (2.0f * n.z * planar + (n.z * n.z - n.x * n.x - n.y * n.y) * light.z) /
                      (n.x * n.x + n.y * n.y + n.z * n.z);
    // The fourth power would make a highlight of a negative cosine too, hence the guard. With n
    // and light both (0, 0, 1), reflected is 1 and dot becomes 1.6.
    if (reflected > 1e-6) {
      double r2 = static_cast<double>(reflected) * reflected;
      dot = static_cast<float>(dot + 0.6 * (r2 * r2));
    }
  }
  float intensity = dot * brightness;
  int32_t red = ScaleChannel((colour >> 16) & 0xFF, intensity);
  int32_t green = ScaleChannel((colour >> 8) & 0xFF, intensity);
  int32_t blue = ScaleChannel(colour & 0xFF, intensity);
  return red * 65536 + green * 256 + blue;
}

void ComputeShadeRangePlain(const ShadeInputs& inputs, const DirectionColumns& directions,
                            int32_t first, int32_t end, ShadeTable* table) {
  for (int32_t i = first; i < end; ++i) {
    const Vec3 d{directions.x[i], directions.y[i], directions.z[i]};
    table[i] = ShadeEntry(RotateDirection(inputs.rotation, d), inputs.light, inputs.brightness,
                          inputs.colour, inputs.highlight);
  }
}

ShadeRangeComputer ChooseShadeRangeComputer() {
  if (const ShadeRangeComputer wide = Avx512ShadeRangeComputer()) return wide;
  if (const ShadeRangeComputer narrow = Avx2ShadeRangeComputer()) return narrow;
  return ComputeShadeRangePlain;
}

void ComputeShadeTable(SceneObject& object, const ShadeRotation& rotation, int slot, Vec3 light,
                       float brightness) {
  const ShadeInputs inputs{rotation, light, brightness, object.colour,
                           slot >= 0 && slot <= 2};
  // This call may free the old columns, which binds the whole function to the drawing thread.
  const DirectionColumns directions = TakeDirectionColumns();
  ChooseShadeRangeComputer()(inputs, directions, 0, directions.count, object.shadeTable);
}
