// The devices a sensor library module sees, read through its descriptor
// (without opening any of them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/last_error_text.h"
#include "sdk/sensor_module_abi.h"

namespace sdk {

struct SensorDevice {
    int32_t index = -1;  // what device selection takes; -1: cannot be selected
    bool canCapture = false;
    std::string name;
    std::string driver;
};

struct DeviceListing {
    bool listed = false;               // false: the module could not list; error says why
    std::vector<SensorDevice> devices;
    std::string error;
};

// At most this many devices are read from a module.
inline constexpr int32_t kMaxListedDevices = 256;

DeviceListing ListDevices(const HalvardSensorModule& module);

}  // namespace sdk
