// One impression of a collection (which finger, which impression of it), the
// file it is kept in, and the plan of a collection: how many fingers from
// which number, how many impressions each.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace collect {

struct ImpressionSlot {
    int finger = 0;
    int impression = 0;  // 1, 2, ...
    friend auto operator<=>(const ImpressionSlot&, const ImpressionSlot&) = default;
};

// "101_3": the name halvard-eval reads the finger and the impression from.
std::string ImpressionName(ImpressionSlot slot);
// "101_3.png"
std::string ImpressionFileName(ImpressionSlot slot);
// Whether a file name has the extension of an image format a set may hold
// (bmp, png, pgm, tif, tiff; any case).
bool IsImageFileName(std::string_view fileName);

struct CollectionPlan {
    int firstFinger = 101;  // the FVC sets' numbering
    int fingers = 10;
    int impressionsPerFinger = 8;

    int Size() const { return fingers * impressionsPerFinger; }
    bool Contains(ImpressionSlot slot) const;
    ImpressionSlot First() const { return {firstFinger, 1}; }
    // The slot after this one in plan order (finger by finger); past the last
    // it gives a slot the plan does not contain.
    ImpressionSlot After(ImpressionSlot slot) const;
};

// The largest values the dialog offers; sums and products stay far from overflow.
inline constexpr int kMaxFingerNumber = 999999;
inline constexpr int kMaxFingers = 10000;
inline constexpr int kMaxImpressionsPerFinger = 100;

// Why a plan cannot be collected, for the engineer; nullopt when it can.
std::optional<std::string> PlanProblem(const CollectionPlan& plan);

}  // namespace collect
