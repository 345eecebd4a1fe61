// The features of one libfprint capture in the shared feature layout.
//
// libfprint's detector reports where the minutiae are, not which way they
// point or what they are. Both are read from the binarised picture the
// detector found them in: an ending lies on a ridge pixel, a bifurcation on a
// valley pixel (a bifurcation of ridges is an ending of the valley between
// them). From the minutia, the ridge or valley that ends there is followed
// back for a dozen pixels, and the direction points away from it. One rule
// for both kinds keeps the direction when an ending in one impression is seen
// as a bifurcation in the next (a ridge end touching its neighbour), which
// the detector does often. Without a binarised picture the direction is read
// from grey levels instead. Minutiae off the ridged part of the image, or at
// its very border, are dropped. Those near the edge of the contact are kept:
// a reader's print is small, and the matcher only counts minutiae where both
// prints show ridges. The capture's ridge flow is read from the grey image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "feature_set.h"
#include "image_placement.h"
#include "image_size.h"

namespace halvard::fprint {

struct GreyImage {
    std::span<const uint8_t> pixels;  // row-major, size.width per row, ridges dark
    fingerprint::ImageSize size;
};

struct MinutiaPosition {
    int x = 0;
    int y = 0;
};

// What libfprint's detector found in a picture, in that picture's frame.
struct DetectedMinutiae {
    std::vector<MinutiaPosition> positions;
    std::vector<uint8_t> ridges;  // the binarised picture, 1 on ridges; empty when unknown
};

// How a minutia looks in the image.
struct MinutiaShape {
    float direction = 0;  // radians, [0, 2*pi), pointing away from the single ridge
    bool bifurcation = false;
    float clarity = 0;    // 0..1: how clearly ridges flow around it
};

// Reads the shape at a position (pixels of the image) from grey levels.
MinutiaShape ReadMinutiaShape(const GreyImage& image, float x, float y);

// Reads the shape of the minutia at a pixel of the binarised picture (1 on
// ridges, the image's size) by following the ridge or valley that ends there;
// nullopt where nothing of its colour leads away from it. Clarity is not set.
std::optional<MinutiaShape> TraceMinutiaShape(std::span<const uint8_t> ridges, fingerprint::ImageSize size, int x, int y);

// Whether a position lies on the ridged part of the image (blocks whose grey
// levels spread like ridges, relative to the image's own contrast).
class ContactArea {
public:
    explicit ContactArea(const GreyImage& image);
    bool Inside(int x, int y) const;

private:
    static constexpr int kBlock = 8;
    fingerprint::ImageSize size_;
    int blocksX_ = 0, blocksY_ = 0;
    std::vector<uint8_t> ridged_;  // per block
};

// The capture's features in frame coordinates (the image placed by `placement`):
// the minutiae on the ridged part of the image, and its ridge flow in blocks
// of fingerprint::kFlowBlock pixels.
fingerprint::FeatureSet CaptureFeatures(const GreyImage& image, const DetectedMinutiae& detected, Placement placement,
                                        fingerprint::ImageSize frame);


}  // namespace halvard::fprint
