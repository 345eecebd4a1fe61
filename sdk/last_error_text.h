// The module's words for the calling thread's last failed call.
#pragma once

#include <string>

#include "sdk/sensor_module_abi.h"

namespace sdk {

// The module's text for the calling thread's last failed call, as the module
// wrote it (UTF-8, cut at 511 bytes); empty when it has none (or cannot say).
std::string LastErrorText(const HalvardSensorModule& module);

}  // namespace sdk
