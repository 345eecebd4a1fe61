// Loads the simulated sensor module the way the application does (dlopen by
// path, the descriptor from halvard_sensor_module, entry points by ordinal)
// and finds its control functions with dlsym.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sensor_module_abi.h"
#include "sim_control.h"
#include "tests/support/module_calls.h"

namespace halvard::sim::test {

// One loaded module per process: the function-local static is built on first use, and if the
// constructor throws, that call fails and the next Instance call tries again.
class SimModule {
public:
    static SimModule& Instance() {
        static SimModule module;
        return module;
    }

    const HalvardSensorModule& Descriptor() const { return *descriptor_; }

    // Ordinal 0, ordinals at or past entry_count and null slots all throw; with entry_count 10
    // only ordinals 1 to 9 can resolve.
    template <typename Fn> Fn Entry(int ordinal) const {
        if (ordinal <= 0 || static_cast<uint32_t>(ordinal) >= descriptor_->entry_count || !descriptor_->entries[ordinal])
            throw std::runtime_error("missing entry " + std::to_string(ordinal));
        return reinterpret_cast<Fn>(descriptor_->entries[ordinal]);
    }
    // Control functions are exported symbols looked up on the module handle itself, not slots of
    // the descriptor's entry table.
    template <typename Fn> Fn Control(const char* name) const {
        void* p = dlsym(handle_, name);
        if (!p) throw std::runtime_error(std::string("missing control ") + name);
        return reinterpret_cast<Fn>(p);
    }
    // Asks the module for its last failure code, which the set-mode tests expect to be kept per
    // calling thread.
    int32_t LastError() const { return descriptor_->last_error(); }

private:
    SimModule() {
        // RTLD_NOW binds every symbol at load, so a missing dependency fails here instead of at a
        // later call; RTLD_LOCAL keeps the module's symbols out of global lookup, which is why
        // Control queries handle_.
        handle_ = dlopen(HALVARD_SIM_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        auto get = reinterpret_cast<HalvardSensorModuleFn>(dlsym(handle_, HALVARD_SENSOR_MODULE_SYMBOL));
        if (!get) throw std::runtime_error("no halvard_sensor_module");
        descriptor_ = get();
    }
    // Never passed to dlclose, so descriptor_ and every resolved pointer stay valid until the
    // process exits.
    void* handle_ = nullptr;  // kept loaded for the process
    const HalvardSensorModule* descriptor_ = nullptr;
};

// The entry points under their own names.
struct Sensor : testing_support::ModuleCalls {
    // Wraps the loaded descriptor so tests call entry points by name; m gives access to LastError.
    Sensor() : ModuleCalls(SimModule::Instance().Descriptor()) {}
    SimModule& m = SimModule::Instance();
};

// In-process controls.
struct Controls {
    // Members initialise in declaration order, so m must stay first: every later member resolves
    // its function through it, and a missing control throws while the fixture is built.
    SimModule& m = SimModule::Instance();
    decltype(&halvard_sim_reset) Reset = m.Control<decltype(&halvard_sim_reset)>("halvard_sim_reset");
    decltype(&halvard_sim_set_finger) SetFinger = m.Control<decltype(&halvard_sim_set_finger)>("halvard_sim_set_finger");
    decltype(&halvard_sim_set_placement_ms) SetPlacementMs = m.Control<decltype(&halvard_sim_set_placement_ms)>("halvard_sim_set_placement_ms");
    decltype(&halvard_sim_push_verdict) PushVerdict = m.Control<decltype(&halvard_sim_push_verdict)>("halvard_sim_push_verdict");
    decltype(&halvard_sim_inject_failure) InjectFailure = m.Control<decltype(&halvard_sim_inject_failure)>("halvard_sim_inject_failure");
    decltype(&halvard_sim_inject_timeouts) InjectTimeouts = m.Control<decltype(&halvard_sim_inject_timeouts)>("halvard_sim_inject_timeouts");
    decltype(&halvard_sim_set_device_count) SetDeviceCount = m.Control<decltype(&halvard_sim_set_device_count)>("halvard_sim_set_device_count");
    decltype(&halvard_sim_set_enroll_type) SetEnrollType = m.Control<decltype(&halvard_sim_set_enroll_type)>("halvard_sim_set_enroll_type");
    decltype(&halvard_sim_set_led_query_implemented) SetLedQueryImplemented =
        m.Control<decltype(&halvard_sim_set_led_query_implemented)>("halvard_sim_set_led_query_implemented");
    decltype(&halvard_sim_set_seed) SetSeed = m.Control<decltype(&halvard_sim_set_seed)>("halvard_sim_set_seed");
    decltype(&halvard_sim_set_pba_enabled) SetPbaEnabled = m.Control<decltype(&halvard_sim_set_pba_enabled)>("halvard_sim_set_pba_enabled");
    decltype(&halvard_sim_led_on) LedOn = m.Control<decltype(&halvard_sim_led_on)>("halvard_sim_led_on");
    decltype(&halvard_sim_command) Command = m.Control<decltype(&halvard_sim_command)>("halvard_sim_command");
    decltype(&halvard_sim_control_socket) ControlSocket = m.Control<decltype(&halvard_sim_control_socket)>("halvard_sim_control_socket");
};

// Every test starts from the built-in defaults, with instant captures.
class SimTest : public ::testing::Test {
protected:
    // The module is shared by all tests, so each starts from a reset; a placement time of 0 makes
    // captures finish at once, and the fixed seed makes features repeat between runs.
    void SetUp() override {
        ctl.Reset();
        ctl.SetPlacementMs(0);
        ctl.SetSeed(20240601);
    }
    // Resets again so no finger, injected failure or store content leaks into the next test.
    void TearDown() override { ctl.Reset(); }

    // Keeps the low 14 bits; 0xA0070000 | 1026 gives 1026, and 0xFFFFC000 | 1546 gives 1546.
    static int32_t ReasonOf(int32_t code) { return code & 0x3FFF; }

    // The features of one capture of this finger.
    std::array<uint8_t, 500> Features(int32_t finger) {
        ctl.SetFinger(finger);
        std::array<uint8_t, 500> features{};
        int32_t length = 0;
        EXPECT_EQ(s.Capture(features, length), 0);
        return features;
    }

    // Declared before ctl and constructed before SetUp runs, so SetUp can use both.
    Sensor s;
    Controls ctl;
};

}  // namespace halvard::sim::test
