/*
 * Names collection slots and checks collection plans. ImpressionName and ImpressionFileName build
 * "finger_impression" names. IsImageFileName matches a name's last extension, in any case, against
 * a fixed list. CollectionPlan steps through slots finger by finger, and PlanProblem keeps a
 * plan's numbers within the dialog's limits.
 */
#include "collect/impression_slot.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace collect {

std::string ImpressionName(ImpressionSlot slot) {
    return std::to_string(slot.finger) + "_" + std::to_string(slot.impression);
}

std::string ImpressionFileName(ImpressionSlot slot) { return ImpressionName(slot) + ".png"; }

bool IsImageFileName(std::string_view fileName) {
    // Uses the last dot, so "a.b.PNG" is judged by "png"; a name with no dot is refused, and "x."
    // gives an empty extension, which is also refused.
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(fileName.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    constexpr std::array<std::string_view, 5> kImageExtensions{"bmp", "png", "pgm", "tif", "tiff"};
    return std::find(kImageExtensions.begin(), kImageExtensions.end(), ext) != kImageExtensions.end();
}

bool CollectionPlan::Contains(ImpressionSlot slot) const {
    // For example, with firstFinger 101 and 10 fingers, fingers 101 to 110 are contained.
    return slot.finger >= firstFinger && slot.finger - firstFinger < fingers && slot.impression >= 1 &&
           slot.impression <= impressionsPerFinger;
}

ImpressionSlot CollectionPlan::After(ImpressionSlot slot) const {
    // For example, with 8 impressions per finger, {101, 8} is followed by {102, 1}.
    if (slot.impression < impressionsPerFinger) return {slot.finger, slot.impression + 1};
    return {slot.finger + 1, 1};
}

std::optional<std::string> PlanProblem(const CollectionPlan& plan) {
    if (plan.fingers < 1 || plan.fingers > kMaxFingers)
        return "The number of fingers must lie between 1 and " + std::to_string(kMaxFingers) + ".";
    if (plan.impressionsPerFinger < 1 || plan.impressionsPerFinger > kMaxImpressionsPerFinger)
        return "The impressions per finger must lie between 1 and " + std::to_string(kMaxImpressionsPerFinger) + ".";
    // Requires firstFinger + fingers - 1 <= kMaxFingerNumber, written without a sum; with 10
    // fingers, for example, the first finger may be at most 999990.
    if (plan.firstFinger < 0 || plan.firstFinger > kMaxFingerNumber - plan.fingers + 1)
        return "The finger numbers must lie between 0 and " + std::to_string(kMaxFingerNumber) + ".";
    return std::nullopt;
}

}  // namespace collect
