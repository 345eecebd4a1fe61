// The features of one libfprint capture in the shared feature layout.
//
// libfprint's detector reports where the minutiae are, not which way they
// point, so the direction is read from the grey image: the ridge orientation
// from the local gradients, then the side of the single ridge (the stem of a
// bifurcation or the ridge an ending finishes) decides which of the two
// opposite directions it is. Minutiae off the ridged part of the image, or at
// its very border, are dropped. Those near the edge of the contact are kept:
// a reader's print is small, and the matcher only counts minutiae where both
// prints show ridges.
#pragma once

#include <cstdint>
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

// How a minutia looks in the image.
struct MinutiaShape {
    float direction = 0;  // radians, [0, 2*pi), pointing away from the single ridge
    bool bifurcation = false;
    float clarity = 0;    // 0..1: how clearly ridges flow around it
};

// Reads the shape at a position (pixels of the image).
MinutiaShape ReadMinutiaShape(const GreyImage& image, float x, float y);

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

// The capture's features in frame coordinates (the image placed by `placement`).
fingerprint::FeatureSet CaptureFeatures(const GreyImage& image, std::span<const MinutiaPosition> positions,
                                        Placement placement, fingerprint::ImageSize frame);

}  // namespace halvard::fprint
