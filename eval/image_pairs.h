// The pairs of images both matchers compare.
//
// Genuine pairs are every two impressions of one finger. Impostor pairs are
// every two impressions of different fingers, or, as the FVC competitions
// count them, only each finger's first impression against every other
// finger's first. Each pair is compared once, the later impression as the
// probe and the earlier as the reference (impressions are taken in turn: all
// fingers' first, then all second, ...): the earlier one stands for what was
// enrolled, the later for what is presented afterwards.
#pragma once

#include <vector>

namespace halvard::eval {

struct ImagePair {
    int probe = 0;       // image indices
    int reference = 0;
    bool genuine = false;
    bool fvc = false;    // one of FVC's pairs (every genuine pair, first impressions' impostor pairs)
};

// Where an image stands in the set.
struct ImagePlace {
    int finger = 0;
    int impression = 0;
    bool loaded = false;  // only loaded images are paired
};

// FVC's pairs first (the genuine ones finger by finger, then the impostor
// ones), then the other impostor pairs when allImpostors is set.
std::vector<ImagePair> MakeImagePairs(const std::vector<ImagePlace>& images, bool allImpostors);

}  // namespace halvard::eval
