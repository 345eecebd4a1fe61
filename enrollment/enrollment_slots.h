// The enrollment slots of one enrollment loop and how the enrollment type
// fills and refills them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace enrollment {

inline constexpr std::size_t kSlotSize = 512;
inline constexpr std::size_t kSlotCount = 3;

// The enrollment types the loop knows: 22 and 23 build from three captures, 24 from two.
bool IsKnownEnrollType(int32_t type);

// Why the library refused a template. The library's four reason numbers
// (1543..1546 in the low bits of a failure, -111..-114 translated) each keep
// a different part of the slots.
enum class RefusalReason { First, Second, Third, Fourth, Other };
// 0..3 for the four reasons; anything else is Other.
RefusalReason RefusalReasonAt(int64_t index);

class EnrollmentSlots {
public:
    using Slot = std::array<std::uint8_t, kSlotSize>;

    // type must be one of the known types.
    explicit EnrollmentSlots(int32_t type) : type_(type) {}

    // Keeps one capture's features in the next slot. Only as many bytes as
    // the features and a slot hold are copied; a negative length keeps none.
    void Keep(std::span<const std::uint8_t> features, int32_t featureLength);
    std::size_t Count() const { return count_; }
    bool ReadyToBuild() const;
    // The slots as the library takes them (type 24: the second slot doubles as the third).
    std::array<std::uint8_t*, kSlotCount> PrepareBuild();
    // Keeps what the reason allows and drops the rest.
    void OnRefused(RefusalReason reason);

private:
    int32_t type_;
    std::array<Slot, kSlotCount> slots_{};
    std::size_t count_ = 0;
};

}  // namespace enrollment
