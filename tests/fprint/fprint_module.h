// The libfprint module loaded the way the application loads it (dlopen by
// path, the descriptor, entry points by ordinal), against this process's
// virtual image device unless a test asks for no device at all.
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sensor_module_abi.h"
#include "tests/support/module_calls.h"
#include "virtual_reader.h"

namespace fprint_test {

inline const HalvardSensorModule& LoadFprintModule() {
    static const HalvardSensorModule* descriptor = [] {
        void* handle = dlopen(HALVARD_FPRINT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);  // kept for the process
        if (!handle) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        auto get = reinterpret_cast<HalvardSensorModuleFn>(dlsym(handle, HALVARD_SENSOR_MODULE_SYMBOL));
        if (!get) throw std::runtime_error("no halvard_sensor_module");
        return get();
    }();
    return *descriptor;
}

inline int32_t ReasonOf(int32_t code) { return halvard_reason_of(code); }

// The entry points the tests call, under their own names.
struct FprintSensor : testing_support::ModuleCalls {
    FprintSensor() : ModuleCalls(LoadFprintModule()) {}
    const HalvardSensorModule& m = LoadFprintModule();
};

}  // namespace fprint_test
