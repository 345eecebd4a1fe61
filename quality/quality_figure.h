// The one quality figure (0..100) formed from an image's checks.
#pragma once

#include "image_checks.h"

namespace halvard::quality {

// 100 x clarity x contrast factor x area factor x minutiae factor x 0.9^stuck
// lines, where
//   contrast factor = 1 - exp(-(valleyGrey - ridgeGrey) / 64)
//   area factor     = 1 - exp(-areaMm2 / 80)
//   minutiae factor = 0.5 + 0.5 x min(1, minutiae / 12)
// The image factors fall steadily as their figure worsens and never saturate,
// so any degradation of the image lowers the figure; minutiae count only
// while there are too few for a reliable match; each stuck line costs a tenth.
int QualityFigure(const ImageChecks& checks);

}  // namespace halvard::quality
