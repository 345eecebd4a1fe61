// Impressions of one finger from one grey picture of it: the ways two
// placements of the same finger on a reader differ (turned, shifted, pressed
// harder or softer, skin stretched, a little out of focus, noisy, partly
// lifted), drawn from a seed so that a set of impressions can be made again
// exactly. Pure: no files, no globals.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image_size.h"

namespace halvard::fingerprint {

// 8-bit grey picture, row-major, first row at the top, white 255.
struct GreyImage {
    ImageSize size;
    std::vector<uint8_t> pixels;
};

// How far impressions may differ. Every value is a bound; each impression
// draws its own values within it.
struct ImpressionRange {
    float maxRotationDegrees = 12.0f;
    float maxShiftPixels = 15.0f;   // in x and in y
    float maxScale = 0.04f;         // relative size change, either way
    float elasticPixels = 0.0f;     // peak displacement of a smooth skin stretch
    float maxBlurSigma = 0.8f;      // Gaussian blur, pixels
    float noise = 4.0f;             // grey-level standard deviation
    float maxLiftedFraction = 0.0f; // partial placement: up to this share of the
                                    // picture on one side left untouched (white)
    ImageSize canvas{400, 560};     // the white picture the impression is placed on
};

// The values one impression drew.
struct ImpressionPose {
    float rotation = 0;     // radians, counter-clockwise on screen
    float dx = 0, dy = 0;   // shift of the picture's centre from the canvas centre
    float scale = 1;
    float blurSigma = 0;
    int liftedSide = 0;     // 0 left, 1 top, 2 right, 3 bottom (of the source)
    float liftedFraction = 0;
    float elasticPhase[4] = {0, 0, 0, 0};
};

ImpressionPose DrawImpressionPose(const ImpressionRange& range, uint64_t seed);

// Where a point of the source picture lands on the impression's canvas
// (without the elastic stretch, which moves it by at most elasticPixels).
void SourceToImpression(const ImpressionPose& pose, ImageSize source, ImageSize canvas, float x, float y, float& outX, float& outY);

// One impression of `source` (size.Pixels() grey values) with the pose drawn
// from `seed`. An empty source or canvas gives an empty image.
GreyImage MakeImpression(const GreyImage& source, const ImpressionRange& range, uint64_t seed);

// The same with a pose the caller chose; `noiseSeed` draws the noise.
GreyImage RenderImpression(const GreyImage& source, const ImpressionPose& pose, const ImpressionRange& range, uint64_t noiseSeed);

}  // namespace halvard::fingerprint
