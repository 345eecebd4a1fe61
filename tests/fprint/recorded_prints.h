// Fingers made from the real readers' recordings (tests/recordings/<reader>/
// capture.png): each recording's print turned upright the way libfprint's
// detector sees it (the driver's own flips and inversion), then impressions of
// it that differ the way a real finger's placements do.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "impression.h"

namespace fprint_test {

struct RecordedPrint {
    std::string_view reader;  // folder under tests/recordings
    bool ridged;              // a finger's ridges (else skin creases, a smear or no finger at all)
    bool inverted;            // the driver hands out light ridges on dark
    bool rowsReversed;        // the driver hands out the print upside down
    bool columnsReversed;     // ... or mirrored
};

// Every recording, the prints with ridges first.
std::span<const RecordedPrint> RecordedPrints();
inline constexpr int kRidgedPrints = 6;

// The recording's print, upright with dark ridges; nullopt when the file
// cannot be read.
std::optional<halvard::fingerprint::GreyImage> UprightPrint(const RecordedPrint& print);

// How far impressions of one finger differ: turned up to 12 degrees, shifted
// up to 15 px, scaled by up to 4 %, a little blur and noise, on a white
// 400 x 560 canvas.
halvard::fingerprint::ImpressionRange RealImpressionRange();

// Impression `impression` (1..8) of a print in the set made with `seed`.
halvard::fingerprint::GreyImage RealImpression(const halvard::fingerprint::GreyImage& upright, int printIndex, int impression,
                                               uint64_t seed);

}  // namespace fprint_test
