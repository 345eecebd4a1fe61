// The minutiae libfprint's detector found in an image, in the frame of the
// picture the image hands out: the one reading of them that the module's
// captures and halvard-eval share.
#pragma once

#include <fprint.h>

#include <vector>

#include "minutia_features.h"

namespace halvard::fprint {

// Empty when the detector has not run on the image or found nothing.
DetectedMinutiae PictureMinutiae(FpImage* image);

}  // namespace halvard::fprint
