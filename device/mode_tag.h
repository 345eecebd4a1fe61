// The fixed text several control codes of QRVHT330SetMode take in p2, as a
// buffer of the caller's own (the library's signature wants a mutable pointer).
#pragma once

#include <algorithm>
#include <array>
#include <iterator>

#include "sdk/sensor_library.h"

namespace device {

using ModeTag = std::array<char, sizeof sdk::kTag>;

inline ModeTag MakeModeTag() {
    ModeTag tag{};
    std::copy(std::begin(sdk::kTag), std::end(sdk::kTag), tag.begin());
    return tag;
}

}  // namespace device
