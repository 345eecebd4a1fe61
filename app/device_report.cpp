/*
 * Builds the --list-devices output as text and an exit code instead of printing it, and leaves the
 * writing to the caller. ReportDevices asks the module for its device listing and formats it as a
 * table. ListDevicesCommand loads the module first and turns a load failure into the same kind of
 * report.
 */
#include "app/device_report.h"

#include <algorithm>

#include "sdk/device_list.h"

namespace app {
namespace {

// Pads to width with spaces; std::min keeps the subtraction from wrapping, so a 12-character text
// in width 7 is returned whole, and "CAPTURE" in width 9 gets two spaces.
std::string Padded(const std::string& text, size_t width) { return text + std::string(width - std::min(width, text.size()), ' '); }

}  // namespace

DeviceReport ReportDevices(const HalvardSensorModule& module, const std::string& origin) {
    DeviceReport report;
    // A missing or empty description falls back to a generic name for the messages.
    const std::string what = (module.description != nullptr && *module.description != '\0') ? module.description : "sensor module";
    const sdk::DeviceListing listing = sdk::ListDevices(module);
    if (!listing.listed) {
        report.exitCode = kExitFailure;
        report.err = "halvard: the " + what + " (" + origin + ") could not list its devices: " + listing.error + "\n";
        return report;
    }
    if (listing.devices.empty()) {
        report.exitCode = kExitFailure;
        report.err = "halvard: no device found through the " + what + " (" + origin + ").\n";
        return report;
    }
    report.out = "Devices of the " + what + " (" + origin + "):\n";
    const std::string indexHead = "INDEX", captureHead = "CAPTURE", driverHead = "DRIVER";
    size_t driverWidth = driverHead.size();
    // The driver column fits the longest driver name and is at least as wide as "DRIVER": drivers
    // of 1 and 10 characters give 10, plus 2 spaces of gap.
    for (const sdk::SensorDevice& d : listing.devices) driverWidth = std::max(driverWidth, d.driver.size());
    report.out += Padded(indexHead, 7) + Padded(captureHead, 9) + Padded(driverHead, driverWidth + 2) + "NAME\n";
    for (const sdk::SensorDevice& d : listing.devices) {
        // A negative index is printed as "-".
        const std::string index = d.index >= 0 ? std::to_string(d.index) : "-";
        report.out += Padded(index, 7) + Padded(d.canCapture ? "yes" : "no", 9) + Padded(d.driver, driverWidth + 2) + d.name + "\n";
    }
    return report;
}

DeviceReport ListDevicesCommand(const ModuleChoice& choice, const std::filesystem::path& executableDir) {
    const sdk::LoadedModule module = LoadChosenModule(choice, executableDir);
    if (!module.Loaded()) return {kExitFailure, {}, "halvard: " + module.Error() + "\n"};
    return ReportDevices(module.Descriptor(), module.Origin());
}

}  // namespace app
