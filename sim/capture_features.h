// The features the simulated sensor reports for one capture: the finger's
// minutiae where the pose puts them on the sensor, with the jitter, dropouts
// and spurious minutiae of a real extractor.
#pragma once

#include "feature_set.h"
#include "finger_model.h"
#include "finger_pose.h"
#include "rng.h"

namespace halvard::sim {

fingerprint::FeatureSet CaptureFeatures(const fingerprint::FingerModel& finger, const fingerprint::Pose& pose, fingerprint::Rng& rng);

}  // namespace halvard::sim
