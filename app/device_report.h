// halvard --list-devices: the devices a sensor module sees, as a table on
// standard output, without opening a window or any device.
#pragma once

#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "sdk/sensor_module_abi.h"

namespace app {

struct DeviceReport {
    int exitCode = 0;  // 0 devices listed; 1 none, or the list could not be read
    std::string out;   // for standard output
    std::string err;   // for standard error
};

// The report for a loaded module; origin names its file.
DeviceReport ReportDevices(const HalvardSensorModule& module, const std::string& origin);

// Loads the chosen module and reports its devices; a module that does not load
// is reported on standard error with exit status 1.
DeviceReport ListDevicesCommand(const ModuleChoice& choice, const std::filesystem::path& executableDir);

}  // namespace app
