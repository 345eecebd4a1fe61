/*
 * Holds up to three captured feature sets for enrollment types 22, 23 and 24. The loop calls Keep
 * for each accepted capture until ReadyToBuild, then PrepareBuild, and after a refused template
 * OnRefused, which decides how many slots survive. The next Keep then refills from that count.
 */
#include "enrollment/enrollment_slots.h"

#include <algorithm>

namespace enrollment {

namespace {
constexpr int32_t kTypeDropOldest = 22;
constexpr int32_t kTypeThree = 23;
constexpr int32_t kTypeTwo = 24;
}  // namespace

bool IsKnownEnrollType(int32_t type) { return type == kTypeDropOldest || type == kTypeThree || type == kTypeTwo; }

// The index is the reason's distance from the first reason. For a translated code of -112: -111 -
// (-112) = 1, which gives Second.
RefusalReason RefusalReasonAt(int64_t index) {
    switch (index) {
        case 0: return RefusalReason::First;
        case 1: return RefusalReason::Second;
        case 2: return RefusalReason::Third;
        case 3: return RefusalReason::Fourth;
        default: return RefusalReason::Other;
    }
}

void EnrollmentSlots::Keep(std::span<const std::uint8_t> features, int32_t featureLength) {
    // Once all three slots are full, further captures are ignored.
    if (count_ >= kSlotCount) return;
    const std::size_t wanted = featureLength > 0 ? static_cast<std::size_t>(featureLength) : 0;
    // A length of 600 copies at most 512 bytes; a negative length copies 0 and leaves the slot all
    // zeros.
    const std::size_t n = std::min({wanted, features.size(), kSlotSize});
    Slot& slot = slots_[count_++];
    std::copy_n(features.begin(), n, slot.begin());
    // A slot holds one capture only: nothing of an earlier one stays behind its features.
    std::fill(slot.begin() + static_cast<std::ptrdiff_t>(n), slot.end(), std::uint8_t{0});
}

// Type 24 builds from two captures, and every other type from three.
bool EnrollmentSlots::ReadyToBuild() const { return count_ == (type_ == kTypeTwo ? 2u : 3u); }

std::array<std::uint8_t*, kSlotCount> EnrollmentSlots::PrepareBuild() {
    // The library always takes three pointers, so type 24 repeats the second capture.
    if (type_ == kTypeTwo) slots_[2] = slots_[1];
    return {slots_[0].data(), slots_[1].data(), slots_[2].data()};
}

void EnrollmentSlots::OnRefused(RefusalReason reason) {
    // Type 22 drops the oldest capture: the slots shift down and the next capture fills the third.
    if (type_ == kTypeDropOldest && reason == RefusalReason::First) {
        slots_[0] = slots_[1];
        slots_[1] = slots_[2];
        count_ = 2;
        return;
    }
    if (type_ == kTypeThree) {
        switch (reason) {
            // The capture that does not fit is replaced by the third; count 2 makes the next
            // capture fill slot index 2.
            case RefusalReason::Second: slots_[0] = slots_[2]; count_ = 2; return;
            case RefusalReason::Third: slots_[1] = slots_[2]; count_ = 2; return;
            case RefusalReason::Fourth: count_ = 2; return;  // the third slot is refilled
            case RefusalReason::First:
            case RefusalReason::Other: break;
        }
    }
    // Any other combination, including every type 24 refusal, starts again from empty. Keep
    // overwrites each slot completely.
    count_ = 0;
}

}  // namespace enrollment
