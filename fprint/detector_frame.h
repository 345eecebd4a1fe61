// Where libfprint's minutiae lie in the picture it hands out.
//
// libfprint's detector runs on a copy of the image that it turns (top to
// bottom, left to right) and inverts according to the driver's own flags, and
// reports the minutiae in that copy. Whether the picture a capture hands out
// (fp_image_get_data) is that copy or the driver's raw image depends on the
// library's version, and the flags are not public. The binarised image the
// detector leaves (fp_image_get_binarized) is in the detector's frame, so the
// turn that lines it up with the picture is the turn to undo.
#pragma once

#include <cstdint>
#include <span>

#include "image_size.h"
#include "minutia_features.h"

namespace halvard::fprint {

enum class DetectorTurn : uint8_t {
    None,            // the detector saw the picture as it is
    TopToBottom,     // rows reversed
    LeftToRight,     // columns reversed
    HalfTurn,        // both
};

// The turn under which the binarised image agrees best with the picture
// (ridges dark or light alike). None without a binarised image.
DetectorTurn FindDetectorTurn(const GreyImage& picture, std::span<const uint8_t> binarized);

// A position of the detector's frame in the picture's frame (same size).
MinutiaPosition ToPicture(MinutiaPosition p, DetectorTurn turn, fingerprint::ImageSize size);

}  // namespace halvard::fprint
