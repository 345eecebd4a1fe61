// A template's ridge flow grown by what another capture of the finger shows
// beyond it.
#pragma once

#include "orientation_field.h"

namespace halvard::fingerprint {

// `base` extended (same block size and grid) by the blocks of `addition`
// that `motion` lays where the base shows no ridges; orientations are turned
// with the motion. An empty base takes the addition's grid.
OrientationField GrownFlow(const OrientationField& base, const OrientationField& addition, const RigidMotion& motion);

}  // namespace halvard::fingerprint
