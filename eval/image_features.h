// The features of one image on the libfprint module's own path: libfprint's
// minutiae detector on the image (no device), then the module's reading of
// each minutia's direction and its placement of the image in its frame, as a
// capture of that image would be placed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "feature_set.h"
#include "minutia_features.h"

namespace halvard::eval {

// libfprint's detector on a grey image (500 dpi, ridges dark): the minutiae
// it finds (none is an answer too), or nullopt with the reason in *error when
// it could not look at the image.
std::optional<fprint::DetectedMinutiae> DetectMinutiae(const fprint::GreyImage& image, std::string* error);

// The features as a module hands them out and the pages pass them back:
// through the 500-byte feature buffer (positions in whole pixels, 256
// directions).
fingerprint::FeatureSet ThroughFeatureBuffer(const fingerprint::FeatureSet& set);

// The features the module would hand out for a capture of this image, placed
// centred in `frame` as the module places a capture in its own.
fingerprint::FeatureSet ModuleFeatures(const fprint::GreyImage& image, const fprint::DetectedMinutiae& minutiae, fingerprint::ImageSize frame);

}  // namespace halvard::eval
