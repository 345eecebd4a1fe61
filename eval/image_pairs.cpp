/*
 * Builds the list of image pairs that both matchers compare, from each image's finger, impression
 * and loaded flag. Loaded images are grouped by finger and sorted by impression. Pairs then come
 * out in a fixed order: every genuine pair, then first impression against first impression across
 * fingers, then, only if asked, every other impostor pair.
 */
#include "eval/image_pairs.h"

#include <algorithm>
#include <tuple>

namespace halvard::eval {
namespace {

// The loaded images of each finger, in impression order.
std::vector<std::vector<int>> ByFinger(const std::vector<ImagePlace>& images) {
    std::vector<std::vector<int>> out;
    for (size_t i = 0; i < images.size(); ++i) {
        if (!images[i].loaded) continue;
        const auto finger = static_cast<size_t>(images[i].finger);
        // Finger numbers index the outer vector directly, so it grows to the highest finger seen.
        // Fingers with no loaded image stay empty.
        if (out.size() <= finger) out.resize(finger + 1);
        out[finger].push_back(static_cast<int>(i));
    }
    for (auto& impressions : out)
        std::stable_sort(impressions.begin(), impressions.end(),
                         [&](int a, int b) { return images[static_cast<size_t>(a)].impression < images[static_cast<size_t>(b)].impression; });
    return out;
}

}  // namespace

std::vector<ImagePair> MakeImagePairs(const std::vector<ImagePlace>& images, bool allImpostors) {
    const auto byFinger = ByFinger(images);
    const auto place = [&](int i) {
        const ImagePlace& p = images[static_cast<size_t>(i)];
        return std::tuple(p.impression, p.finger, i);
    };
    const auto pair = [&](int a, int b, bool genuine, bool fvc) {
        // Compares impression, then finger, then index, so the later impression becomes the probe.
        // Impression 2 against impression 0 puts the impression-2 image first.
        return place(a) > place(b) ? ImagePair{a, b, genuine, fvc} : ImagePair{b, a, genuine, fvc};
    };
    std::vector<ImagePair> out;
    for (const auto& impressions : byFinger)
        for (size_t a = 0; a < impressions.size(); ++a)
            for (size_t b = a + 1; b < impressions.size(); ++b) out.push_back(pair(impressions[a], impressions[b], true, true));
    for (size_t f = 0; f < byFinger.size(); ++f)
        for (size_t g = f + 1; g < byFinger.size(); ++g)
            if (!byFinger[f].empty() && !byFinger[g].empty()) out.push_back(pair(byFinger[f].front(), byFinger[g].front(), false, true));
    if (!allImpostors) return out;
    for (size_t f = 0; f < byFinger.size(); ++f)
        for (size_t g = f + 1; g < byFinger.size(); ++g)
            for (size_t a = 0; a < byFinger[f].size(); ++a)
                for (size_t b = 0; b < byFinger[g].size(); ++b)
                    if (a != 0 || b != 0) out.push_back(pair(byFinger[f][a], byFinger[g][b], false, false));
    return out;
}

}  // namespace halvard::eval
