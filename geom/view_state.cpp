/*
 * Gives the process's view record usable values before a scene is built: the box 0 to 201 yields
 * pivot (100.5, 100.5, 100.5) and halfExtent 100.5.
 */
#include "geom/view_state.h"

#include <algorithm>

ViewState::ViewState(Vec3 boxMin, Vec3 boxMax)
    : pivot{(boxMin.x + boxMax.x) / 2, (boxMin.y + boxMax.y) / 2, (boxMin.z + boxMax.z) / 2},
      halfExtent(0.5f * std::max({boxMax.x - boxMin.x, boxMax.y - boxMin.y, boxMax.z - boxMin.z})),
      viewMatrix(MatIdentity()),
      toolStartMatrix(MatIdentity()),
      requestedMatrix(MatIdentity()) {}

ViewState TheViewState(Vec3{0, 0, 0}, Vec3{201, 201, 201});
