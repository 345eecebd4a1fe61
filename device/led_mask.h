// Which LEDs the library drives, by the item chosen in the LED selection combo
// box ("Both", "4", "5"): bits 4 and 5 of the mask.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace device {

inline constexpr std::array<std::int32_t, 3> kLedMasks{0x30, 0x10, 0x20};

// No mask for an index the combo box does not have.
constexpr std::optional<std::int32_t> LedMaskOf(int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= kLedMasks.size()) return std::nullopt;
    return kLedMasks[static_cast<std::size_t>(item)];
}

}  // namespace device
