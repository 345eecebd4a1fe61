// Finds and loads a sensor library module.
//
// The module is looked up in the executable's own directory first, then in
// ../lib/halvard beside it (the installed layout), then on the system library
// path; never in the current working directory, so a file dropped there
// cannot take the sensor's place.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sdk/sensor_module_abi.h"

namespace sdk {

// The file name of the default sensor library module (the simulated sensor).
inline constexpr char kModuleFileName[] = "libhalvard-sensor-sim.so";

class LoadedModule {
public:
    LoadedModule() = default;
    // Loads the module file at path; on failure Error() says why.
    static LoadedModule Open(const std::filesystem::path& path);
    // Looks the module up beside the executable, then in its ../lib/halvard,
    // then on the system library path.
    static LoadedModule Find(const std::filesystem::path& executableDir,
                             const std::string& fileName = kModuleFileName);

    bool Loaded() const { return descriptor_ != nullptr; }
    const HalvardSensorModule& Descriptor() const { return *descriptor_; }
    const std::string& Error() const { return error_; }
    const std::string& Origin() const { return origin_; }

    // Where an installed executable keeps its modules: <executableDir>/../lib/halvard.
    static std::filesystem::path InstalledModuleDirectory(const std::filesystem::path& executableDir);

private:
    // Lets the module end its threads (its shutdown hook) before unloading it.
    struct Closer {
        Closer() noexcept {}
        void (*shutdown)(void) = nullptr;
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> handle_;
    const HalvardSensorModule* descriptor_ = nullptr;
    std::string error_;
    std::string origin_;
};

}  // namespace sdk
