// Speed of the simulated sensor through the module's entry points (loaded
// with dlopen, as the application binds it), each against a baseline measured
// in the same run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "sensor_module_abi.h"
#include "sim_control.h"

namespace {

struct Module {
    void* handle = nullptr;
    const HalvardSensorModule* d = nullptr;
    Module() {
        setenv("HALVARD_SIM_CONTROL", "off", 1);
        handle = dlopen(HALVARD_SIM_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            std::exit(1);
        }
        d = reinterpret_cast<HalvardSensorModuleFn>(dlsym(handle, HALVARD_SENSOR_MODULE_SYMBOL))();
        Control<decltype(&halvard_sim_reset)>("halvard_sim_reset")();
        Control<decltype(&halvard_sim_set_placement_ms)>("halvard_sim_set_placement_ms")(0);
    }
    template <typename Fn> Fn Entry(int ordinal) const { return reinterpret_cast<Fn>(d->entries[ordinal]); }
    template <typename Fn> Fn Control(const char* name) const { return reinterpret_cast<Fn>(dlsym(handle, name)); }
    std::pair<int, int> ImageSize() const {
        int32_t three = 3;
        uint8_t size[4] = {};
        Entry<HalvardQRVHT330SetModeFn>(HSO_QRVHT330SetMode)(HSM_Image, &three, size);
        return {size[0] | (size[1] << 8), size[2] | (size[3] << 8)};
    }
};

Module& M() {
    static Module m;
    return m;
}

struct CaptureRig {
    std::vector<uint8_t> buffer, work1 = std::vector<uint8_t>(22500), work2 = std::vector<uint8_t>(9216);
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    CaptureRig() {
        const auto [w, h] = M().ImageSize();
        buffer.resize(static_cast<size_t>(w * h + 10));
        int32_t zero = 0;
        M().Entry<HalvardQRVHT330SetModeFn>(HSO_QRVHT330SetMode)(HSM_Image, &zero, buffer.data());
    }
    int32_t Capture(int32_t timeoutMs = 5000) {
        return M().Entry<HalvardCaptureImageFn>(HSO_CaptureImage)(work1.data(), work2.data(), features.data(), &length, timeoutMs);
    }
};

// Baseline: copying one image, what the pages do with every capture.
void BM_CopyImageBaseline(benchmark::State& state) {
    CaptureRig rig;
    std::vector<uint8_t> display(rig.buffer.size());
    for (auto _ : state) {
        std::memcpy(display.data(), rig.buffer.data() + 4, rig.buffer.size() - 10);
        benchmark::DoNotOptimize(display.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyImageBaseline);

// A capture with the finger already down: image and features (target < 2 ms).
void BM_CaptureImage(benchmark::State& state) {
    CaptureRig rig;
    rig.Capture();  // the finger model is built once, at the first capture
    for (auto _ : state) {
        if (rig.Capture() != 0) state.SkipWithError("capture failed");
        benchmark::DoNotOptimize(rig.features.data());
    }
}
BENCHMARK(BM_CaptureImage)->Unit(benchmark::kMicrosecond);

std::array<uint8_t, 500> Enrolled(CaptureRig& rig, int32_t finger) {
    M().Control<decltype(&halvard_sim_set_finger)>("halvard_sim_set_finger")(finger);
    std::array<std::array<uint8_t, 512>, 3> slots{};
    for (auto& slot : slots) {
        rig.Capture();
        std::memcpy(slot.data(), rig.features.data(), 500);
    }
    uint8_t* const pointers[3] = {slots[0].data(), slots[1].data(), slots[2].data()};
    std::array<uint8_t, 500> tmpl{};
    int32_t length = 0;
    M().Entry<HalvardCreateEnrollTemplateFn>(HSO_CreateEnrollTemplate)(pointers, tmpl.data(), &length);
    return tmpl;
}

// Baseline: a pass over the probe and the template bytes.
void BM_CompareBytesBaseline(benchmark::State& state) {
    CaptureRig rig;
    const auto tmpl = Enrolled(rig, 1);
    rig.Capture();
    for (auto _ : state) {
        int differing = 0;
        for (size_t i = 0; i < 500; ++i) differing += rig.features[i] != tmpl[i];
        benchmark::DoNotOptimize(differing);
    }
}
BENCHMARK(BM_CompareBytesBaseline);

// One MatchTemplate against an enrollment template (target < 50 us);
// argument 0: the same finger, 1: another finger.
void BM_MatchTemplate(benchmark::State& state) {
    CaptureRig rig;
    const auto tmpl = Enrolled(rig, state.range(0) == 0 ? 1 : 2);
    M().Control<decltype(&halvard_sim_set_finger)>("halvard_sim_set_finger")(1);
    rig.Capture();
    M().Entry<HalvardIdentifyBeginFn>(HSO_IdentifyBegin)(rig.features.data());
    const auto match = M().Entry<HalvardMatchTemplateFn>(HSO_MatchTemplate);
    int32_t result = 0;
    for (auto _ : state) {
        result = match(tmpl.data());
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(result >= 0 ? "matched" : "not matched");
    M().Entry<HalvardIdentifyEndFn>(HSO_IdentifyEnd)();
}
BENCHMARK(BM_MatchTemplate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Time from SensorAbort to the return of the pending capture (target < 100 ms),
// against the baseline of a capture that returns at once.
void BM_AbortLatency(benchmark::State& state) {
    const auto placement = M().Control<decltype(&halvard_sim_set_placement_ms)>("halvard_sim_set_placement_ms");
    const auto abort = M().Entry<HalvardSensorAbortFn>(HSO_SensorAbort);
    const auto command = M().Control<decltype(&halvard_sim_command)>("halvard_sim_command");
    placement(60000);
    for (auto _ : state) {
        auto pending = std::async(std::launch::async, [&] {
            CaptureRig rig;
            if ((rig.Capture() & 0x3FFF) != 1235) state.SkipWithError("the capture was not aborted");
            return std::chrono::steady_clock::now();
        });
        // Abort only once the capture waits for the finger.
        char status[1024] = {};
        while (command("status", status, sizeof status), std::strstr(status, "capturing yes") == nullptr) std::this_thread::yield();
        const auto start = std::chrono::steady_clock::now();
        abort();
        const auto end = pending.get();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    placement(0);
}
BENCHMARK(BM_AbortLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
