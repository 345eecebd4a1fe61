// What the capture loop costs per frame on top of the library calls it makes.
//
// A minimal sensor module answers every call at once (it writes each image and
// its features, nothing more). One benchmark iteration is one GetImage run of
// kFramesPerRun captures with Steup_Value at 500, on a KV560 page whose GUI
// thread is this thread; within the same iteration the same number of frames is
// captured with bare library calls (CaptureImage plus the frame-rate and verdict
// queries). The counters give both per-frame times and their ratio.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "pages/base_page.h"
#include "resources/resource_ids.h"
#include "sdk/sensor_library.h"
#include "tests/support/headless_platform.h"

namespace {

constexpr int kFramesPerRun = 500;
constexpr uint16_t kWidth = 256;  // a typical area-sensor image
constexpr uint16_t kHeight = 360;

// The zero-latency sensor. The page under test is reachable so that the last
// capture of a run can end it, as an engineer clearing Steup_Value would.
struct InstantSensor {
    uint8_t* captureBuffer = nullptr;
    std::atomic<uint8_t> frame{0};
    std::atomic<int> framesLeft{0};
    std::atomic<pages::CBasePage*> page{nullptr};
} g_sensor;

int32_t SensorOpen() { return 0; }

int32_t CaptureImage(uint8_t*, uint8_t*, uint8_t* features, int32_t* featureLength, int32_t) {
    const uint8_t frame = ++g_sensor.frame;
    if (g_sensor.captureBuffer != nullptr) std::memset(g_sensor.captureBuffer + 4, frame, std::size_t(kWidth) * kHeight);
    std::memset(features, frame, 100);
    *featureLength = 100;
    pages::CBasePage* page = g_sensor.page;
    if (page != nullptr && --g_sensor.framesLeft == 0) page->Wnd().SetDlgItemInt(IDC_STEUP_VALUE, 0);
    return 0;
}

int32_t SetMode(int32_t code, void* p1, void* p2) {
    auto* first = static_cast<int32_t*>(p1);
    switch (code) {
        case sdk::mode::kModelOrTranslate:
            if (*first == 801) *static_cast<int32_t*>(p2) = *static_cast<int32_t*>(p2) >= 0 ? 1 : -1;
            return 0;
        case sdk::mode::kImage: {
            auto* bytes = static_cast<uint8_t*>(p2);
            const std::array<uint8_t, 4> size{uint8_t(kWidth), uint8_t(kWidth >> 8), uint8_t(kHeight), uint8_t(kHeight >> 8)};
            std::memcpy(bytes, size.data(), size.size());
            if (*first == 0) g_sensor.captureBuffer = bytes;
            return 0;
        }
        case sdk::mode::kFrameRate: *first = 250; return 0;
        case sdk::mode::kSwipeVerdict: *first = 0; return 0;
        default: return 0;
    }
}

void SensorAbort() {}
int32_t NavigationStop() { return 0; }
void NavigationSetCallback(HalvardNavigationCallback, void*) {}
void NavigationSetTouchCallback(HalvardTouchNavigationCallback, void*) {}
int32_t LastError() { return 0; }

template <typename Fn> HalvardAnyFn Any(Fn fn) { return reinterpret_cast<HalvardAnyFn>(fn); }

const HalvardSensorModule& InstantModule() {
    static const std::vector<HalvardAnyFn> table = [] {
        std::vector<HalvardAnyFn> t(HSO_OrdinalLimit, nullptr);
        t[HSO_SensorOpen] = Any(&SensorOpen);
        t[HSO_CaptureImage] = Any(&CaptureImage);
        t[HSO_QRVHT330SetMode] = Any(&SetMode);
        t[HSO_SensorAbort] = Any(&SensorAbort);
        t[HSO_NavigationStop] = Any(&NavigationStop);
        t[HSO_NavigationSetCallback] = Any(&NavigationSetCallback);
        t[HSO_NavigationSetTouchCallback] = Any(&NavigationSetTouchCallback);
        return t;
    }();
    static const HalvardSensorModule module{HALVARD_SENSOR_ABI_VERSION, uint32_t(table.size()), table.data(), &LastError,
                                            "instant sensor", nullptr, nullptr, nullptr};
    return module;
}

// A KV560 page on the headless platform, set up and ready to capture.
struct BenchPage {
    testing_support::HeadlessDispatcher dispatcher;
    testing_support::RecordingMessageBoxes boxes;
    testing_support::RecordingPointer pointer;
    sdk::SensorLibrary library{InstantModule()};
    pages::PageServices services{library, dispatcher, boxes, pointer, "bench", nullptr};
    pages::CBasePage page{pages::PageKind::KV560, services};

    BenchPage() {
        page.CreatePageWindow();
        page.OnInitDialog();
        page.OnSetActive();
        page.Wnd().SetDlgItemInt(IDC_STEUP_VALUE, 500);
        g_sensor.page = &page;
    }
    ~BenchPage() {
        g_sensor.page = nullptr;
        dispatcher.Shutdown();
        page.StopWorkers();
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_CaptureLoopPerFrame(benchmark::State& state) {
    BenchPage bench;
    std::vector<uint8_t> work1(22500), work2(9216), captureBuffer(4 + std::size_t(kWidth) * kHeight + 6);
    std::array<uint8_t, 500> features{};
    auto tag = std::to_array(sdk::kTag);
    double loopSeconds = 0;
    double bareSeconds = 0;

    for (auto _ : state) {
        // The loop: one run of kFramesPerRun captures.
        g_sensor.framesLeft = kFramesPerRun;
        const auto loopStart = std::chrono::steady_clock::now();
        bench.page.Wnd().UserClick(IDC_GETIMAGE);
        bench.dispatcher.PumpUntil([&] { return bench.page.LoopWorker().Idle(); });
        const auto loopTime = std::chrono::steady_clock::now() - loopStart;

        // The same frames through the bare library calls.
        g_sensor.page = nullptr;
        int32_t registerBuffer = 0;
        bench.library.QRVHT330SetMode(sdk::mode::kImage, &registerBuffer, captureBuffer.data());
        const auto bareStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerRun; ++i) {
            int32_t length = 0, frameRate = 0, verdict = 0;
            benchmark::DoNotOptimize(
                bench.library.CaptureImage(work1.data(), work2.data(), features.data(), &length, 5000));
            bench.library.QRVHT330SetMode(sdk::mode::kFrameRate, &frameRate, tag.data());
            bench.library.QRVHT330SetMode(sdk::mode::kSwipeVerdict, &verdict, tag.data());
            benchmark::DoNotOptimize(verdict);
        }
        const auto bareTime = std::chrono::steady_clock::now() - bareStart;
        g_sensor.page = &bench.page;

        state.SetIterationTime(Seconds(loopTime));
        loopSeconds += Seconds(loopTime);
        bareSeconds += Seconds(bareTime);
        // The log grows by two lines a frame; start each run with an empty one.
        bench.page.Wnd().SetDlgItemText(IDC_OUTPUT, "");
    }

    const double frames = double(state.iterations()) * kFramesPerRun;
    state.SetItemsProcessed(int64_t(frames));
    state.counters["loop_us_per_frame"] = loopSeconds / frames * 1e6;
    state.counters["bare_us_per_frame"] = bareSeconds / frames * 1e6;
    state.counters["loop_to_bare_ratio"] = bareSeconds > 0 ? loopSeconds / bareSeconds : 0;
}
BENCHMARK(BM_CaptureLoopPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
