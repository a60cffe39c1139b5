// Placing things around a fighter in facing terms. A fighter template is turned about y (+90 to
// face +x, -90 to face -x) and shows its facing by the sign of its scale z, so a point "in front,
// up, toward the viewer" has different local coordinates per template; these helpers compute them.
// Depends on math.h and content.h (FacingPoint).
#pragma once

#include "content/content.h"
#include "platform/math.h"

namespace kestrune {

// The rotation whose forward axis (+z) points along `direction` with y up (no roll).
Quaternion LookRotation(Vector3 direction);

// The local position of `p` below a root turned by `yawDegrees` about y (at scale z +1; a flipped
// scale mirrors it onto the new facing by itself).
Vector3 FacingToLocal(const FacingPoint& p, float yawDegrees);

// The local rotation of a camera at `from` looking at `to` (both local). `mirrored`: for a camera
// used while the root's scale z is negative, whose world rotation must look along the mirrored
// direction.
Quaternion LocalLookRotation(Vector3 from, Vector3 to, bool mirrored);

}  // namespace kestrune
