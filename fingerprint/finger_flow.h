// The ridge flow of a simulated finger: read once from its ridge pattern on
// the master canvas, and laid on the frame as a pose puts the finger there.
#pragma once

#include "finger_model.h"
#include "finger_pose.h"
#include "orientation_field.h"

namespace halvard::fingerprint {

// The flow of the finger's pad on the master canvas.
OrientationField MasterFlow(const FingerModel& finger);

// The flow a capture in this pose shows: blocks of blockSize pixels of the
// frame where the pad firmly touches it.
OrientationField FlowInFrame(const FingerModel& finger, const Pose& pose, ImageSize frame, int blockSize);

}  // namespace halvard::fingerprint
