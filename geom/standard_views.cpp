#include "geom/standard_views.h"

#include <cmath>

#include "geom/view_composition.h"

const StandardView StandardViews[StandardViewCount] = {
    {311, {0, 0, 0}},     // Top
    {312, {0, 180, 0}},   // Bottom
    {313, {-90, 0, 0}},   // Front
    {314, {90, 0, 180}},  // Back
    {315, {0, 90, 90}},   // Left
    {316, {0, 270, -90}}, // Right
    {317, {240, 120, 30}},  // Iso
    {318, {30, 30, 60}},    // Iso1
    {319, {120, 45, 45}},   // Iso2
};

float StandardViewAngles[3] = {0, 0, 0};

namespace {

// The x angle truncated towards zero, plus 180, with the C remainder, whose sign is the
// dividend's: -200 becomes -20. Values no int could hold count as 0.
float TurnOver(float x) {
  long long whole = std::isfinite(x) && std::fabs(x) < 1e15f ? static_cast<long long>(x) : 0;
  return static_cast<float>((whole + 180) % 360);
}

}  // namespace

int SetStandardViewForRect(const RECTL& rect, int command) {
  if (command == StandardViewTurnOver) {
    StandardViewAngles[0] = TurnOver(StandardViewAngles[0]);
  } else if (command >= StandardViewFirst && command < StandardViewFirst + StandardViewCount) {
    const StandardView& view = StandardViews[command - StandardViewFirst];
    for (int i = 0; i < 3; ++i) StandardViewAngles[i] = static_cast<float>(view.angles[i]);
  } else {
    return 1;
  }
  ComposeViewForRect(rect, StandardViewAngles);
  return 0;
}
