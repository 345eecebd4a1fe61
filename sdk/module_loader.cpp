#include "sdk/module_loader.h"

#include <dlfcn.h>

namespace sdk {

void LoadedModule::Closer::operator()(void* handle) const {
    if (handle != nullptr) dlclose(handle);
}

namespace {


std::string DlError() {
    const char* e = dlerror();
    return e != nullptr ? e : "unknown error";
}

}  // namespace

LoadedModule LoadedModule::Open(const std::filesystem::path& path) {
    LoadedModule m;
    m.origin_ = path.string();
    // A name without a slash would make dlopen search the library path; an
    // explicit path loads exactly that file.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        m.error_ = "cannot load the sensor library " + m.origin_ + ": " + DlError();
        return m;
    }
    m.handle_.reset(handle);
    auto entry = reinterpret_cast<HalvardSensorModuleFn>(dlsym(handle, HALVARD_SENSOR_MODULE_SYMBOL));
    if (entry == nullptr) {
        m.error_ = "the sensor library " + m.origin_ + " has no " + HALVARD_SENSOR_MODULE_SYMBOL + " entry";
        return m;
    }
    const HalvardSensorModule* descriptor = entry();
    if (descriptor == nullptr) {
        m.error_ = "the sensor library " + m.origin_ + " returned no entry point table";
        return m;
    }
    if (descriptor->abi_version != HALVARD_SENSOR_ABI_VERSION) {
        m.error_ = "the sensor library " + m.origin_ + " has interface version " +
                   std::to_string(descriptor->abi_version) + ", expected " +
                   std::to_string(HALVARD_SENSOR_ABI_VERSION);
        return m;
    }
    m.descriptor_ = descriptor;
    return m;
}

LoadedModule LoadedModule::Find(const std::filesystem::path& executableDir, const std::string& fileName) {
    const auto besideExecutable = executableDir / fileName;
    std::error_code ec;
    if (!executableDir.empty() && std::filesystem::exists(besideExecutable, ec)) return Open(besideExecutable);

    // The system library path: dlopen with a bare name searches it. An empty
    // or "." element of LD_LIBRARY_PATH would mean the current directory, so
    // refuse a hit that resolves there.
    LoadedModule m;
    m.origin_ = fileName;
    void* handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        m.error_ = "the sensor library " + fileName + " was found neither in " + executableDir.string() +
                   " nor on the system library path";
        return m;
    }
    Dl_info info{};
    std::string resolved;
    auto entry = dlsym(handle, HALVARD_SENSOR_MODULE_SYMBOL);
    if (entry != nullptr && dladdr(entry, &info) != 0 && info.dli_fname != nullptr) resolved = info.dli_fname;
    dlclose(handle);
    if (resolved.empty()) {
        m.error_ = "the sensor library " + fileName + " has no " + HALVARD_SENSOR_MODULE_SYMBOL + " entry";
        return m;
    }
    const auto cwd = std::filesystem::current_path(ec);
    const auto dir = std::filesystem::weakly_canonical(std::filesystem::path(resolved).parent_path(), ec);
    if (!cwd.empty() && dir == std::filesystem::weakly_canonical(cwd, ec)) {
        m.error_ = "refusing to load the sensor library from the current directory (" + resolved + ")";
        return m;
    }
    return Open(resolved);
}

}  // namespace sdk
