// Whether the library handed the Attunement page its learning functions.
#pragma once

#include "pages/page_state.h"

namespace enrollment {

// Logged instead of calling through a function the library did not supply.
inline constexpr char kAttunementUnavailable[] = "Attunement functions are not available in this version of SDK\r\n";

// Estimate leads to Learning, so the cycle is offered only with both.
inline bool AttunementFunctionsAvailable(const pages::AttunementState& state) {
    return state.estimate != nullptr && state.learn != nullptr;
}

}  // namespace enrollment
