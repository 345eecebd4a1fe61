/*
 * Reads the module's last-error text into a zeroed 512-byte buffer; a missing hook or a
 * non-positive length gives an empty string.
 */
#include "sdk/last_error_text.h"

#include <cstring>

namespace sdk {

std::string LastErrorText(const HalvardSensorModule& module) {
    if (module.last_error_text == nullptr) return {};
    char text[512] = {};
    const int32_t length = module.last_error_text(text, static_cast<int32_t>(sizeof text));
    if (length <= 0) return {};
    return std::string(text, strnlen(text, sizeof text));
}

}  // namespace sdk
