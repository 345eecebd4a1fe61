// Cost of the libfprint module per capture beside libfprint's own capture,
// how fast an abort ends a pending capture, and the matcher on libfprint's
// minutiae, each with a baseline from the same run.
//
// The sensor is driven as a class (the module's entry points forward to it
// one to one), so that one process can run libfprint alone first and then the
// module: both need GLib's default main context for their own thread.
#include <benchmark/benchmark.h>
#include <fprint.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "capture_buffer.h"
#include "detector_frame.h"
#include "fprint_sensor.h"
#include "glib_loop.h"
#include "image_placement.h"
#include "minutia_features.h"
#include "matcher.h"
#include "sensor_module_abi.h"
#include "virtual_reader.h"

namespace {

using halvard::fprint::FprintSensor;
using halvard::fprint::GlibLoop;
using halvard::fprint::kFrame;
using namespace fprint_test;

constexpr int kCaptures = 30;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fprint bench: %s\n", what);
    std::exit(1);
}

// libfprint alone: the virtual device opened and captured with its own calls.
class RawLibfprint {
public:
    RawLibfprint() {
        loop_.Run([this] {
            context_ = fp_context_new();
            GPtrArray* devices = fp_context_get_devices(context_);
            if (!devices || devices->len == 0) return;
            device_ = FP_DEVICE(g_object_ref(g_ptr_array_index(devices, 0)));
            if (!fp_device_open_sync(device_, nullptr, nullptr)) g_clear_object(&device_);
        });
        if (!device_) Fail("the virtual device did not open");
    }
    ~RawLibfprint() {
        loop_.Run([this] {
            fp_device_close_sync(device_, nullptr, nullptr);
            g_object_unref(device_);
            g_object_unref(context_);
        });
    }
    // Captures; keeps the image and libfprint's minutiae when asked to.
    bool Capture(halvard::fprint::CapturedImage* keep = nullptr, std::vector<uint8_t>* binarized = nullptr) {
        bool ok = false;
        loop_.Run([&] {
            FpImage* image = fp_device_capture_sync(device_, TRUE, nullptr, nullptr);
            ok = image != nullptr;
            if (!image) return;
            if (keep) {
                gsize length = 0;
                const guchar* data = fp_image_get_data(image, &length);
                keep->pixels.assign(data, data + length);
                keep->size = {static_cast<int>(fp_image_get_width(image)), static_cast<int>(fp_image_get_height(image))};
                gsize binarizedLength = 0;
                if (const guchar* b = fp_image_get_binarized(image, &binarizedLength); b && binarized)
                    binarized->assign(b, b + binarizedLength);
                GPtrArray* minutiae = fp_image_get_minutiae(image);
                for (guint i = 0; minutiae && i < minutiae->len; ++i) {
                    halvard::fprint::MinutiaPosition p;
                    fp_minutia_get_coords(static_cast<FpMinutia*>(g_ptr_array_index(minutiae, i)), &p.x, &p.y);
                    keep->minutiae.positions.push_back(p);
                }
            }
            g_object_unref(image);
        });
        return ok;
    }

private:
    GlibLoop loop_;
    FpContext* context_ = nullptr;
    FpDevice* device_ = nullptr;
};

struct ModuleRig {
    FprintSensor sensor;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4 + kFrame.Pixels());
    ModuleRig() {
        if (sensor.SensorOpen() != 1) Fail("the module did not open the virtual device");
        int32_t registerBuffer = HSI_RegisterCaptureBuffer;
        sensor.SetMode(HSM_Image, &registerBuffer, buffer.data());
    }
    int32_t Capture(std::array<uint8_t, 500>& features, int32_t& length, int32_t timeoutMs = 5000) {
        return sensor.CaptureImage(features.data(), &length, timeoutMs);
    }
};

const std::vector<std::vector<uint8_t>>& Images() {
    static const std::vector<std::vector<uint8_t>> images = [] {
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < 8; ++i) out.push_back(FingerImage(1 + i, 0));
        return out;
    }();
    return images;
}

void BM_LibfprintCaptureAlone(benchmark::State& state) {
    RawLibfprint raw;
    VirtualReader reader;
    size_t n = 0;
    for (auto _ : state) {
        if (!reader.SendImage(Images()[n++ % Images().size()], kFingerImage) || !raw.Capture()) Fail("raw capture failed");
    }
}
BENCHMARK(BM_LibfprintCaptureAlone)->Iterations(kCaptures)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the module adds to each capture on the caller's thread: placing the
// image in the frame and reading the minutiae's directions from it, against
// copying the image once.
struct RawCapture {
    halvard::fprint::CapturedImage image;
    std::vector<uint8_t> binarized;  // the detector's
};
const RawCapture& LibfprintRawCapture() {
    static const RawCapture captured = [] {
        RawCapture c;
        RawLibfprint raw;
        VirtualReader reader;
        if (!reader.SendImage(Images()[0], kFingerImage) || !raw.Capture(&c.image, &c.binarized)) Fail("raw capture failed");
        return c;
    }();
    return captured;
}
const halvard::fprint::CapturedImage& LibfprintCapture() { return LibfprintRawCapture().image; }

void BM_CopyImage(benchmark::State& state) {
    const auto& c = LibfprintCapture();
    std::vector<uint8_t> frame(kFrame.Pixels());
    for (auto _ : state) {
        std::memcpy(frame.data(), c.pixels.data(), c.pixels.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyImage);

void BM_ModuleWorkPerCapture(benchmark::State& state) {
    const auto& c = LibfprintCapture();
    const auto& binarized = LibfprintRawCapture().binarized;
    std::vector<uint8_t> frame(kFrame.Pixels()), buffer(kFrame.Pixels());
    std::array<uint8_t, halvard::fingerprint::kFeatureBufferBytes> encoded{};
    for (auto _ : state) {
        // Where the detector's minutiae lie, the picture placed and written bottom row first.
        benchmark::DoNotOptimize(halvard::fprint::FindDetectorTurn({c.pixels, c.size}, binarized));
        halvard::fprint::PlaceCentred(c.pixels, c.size, kFrame, frame);
        halvard::fingerprint::TurnRows(frame, kFrame, buffer);
        const auto set = halvard::fprint::CaptureFeatures({c.pixels, c.size}, c.minutiae,
                                                          halvard::fprint::CentredPlacement(c.size, kFrame), kFrame);
        benchmark::DoNotOptimize(halvard::fingerprint::EncodeFeatures(set, encoded));
    }
    state.counters["minutiae_in"] = static_cast<double>(c.minutiae.positions.size());
}
BENCHMARK(BM_ModuleWorkPerCapture)->Unit(benchmark::kMicrosecond);

void BM_ModuleCaptureImage(benchmark::State& state) {
    ModuleRig rig;
    VirtualReader reader;
    std::array<uint8_t, 500> features{};
    int32_t length = 0;
    size_t n = 0;
    for (auto _ : state) {
        if (!reader.SendImage(Images()[n++ % Images().size()], kFingerImage) || rig.Capture(features, length) != 0)
            Fail("module capture failed");
    }
}
BENCHMARK(BM_ModuleCaptureImage)->Iterations(kCaptures)->UseRealTime()->Unit(benchmark::kMillisecond);

// From SensorAbort to the return of the capture it ends.
void BM_ModuleAbortPendingCapture(benchmark::State& state) {
    ModuleRig rig;
    for (auto _ : state) {
        std::promise<std::chrono::steady_clock::time_point> returned;
        std::thread capture([&] {
            std::array<uint8_t, 500> features{};
            int32_t length = 0;
            if (halvard_reason_of(rig.Capture(features, length, 20000)) != HSR_Aborted) Fail("the capture was not aborted");
            returned.set_value(std::chrono::steady_clock::now());
        });
        // Once a short capture of this thread finds the sensor busy, the other one is pending.
        for (int32_t r = 0; halvard_reason_of(r) != HSR_Busy;) {
            std::array<uint8_t, 500> features{};
            int32_t length = 0;
            r = rig.Capture(features, length, 20);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // and waiting for a finger
        const auto aborted = std::chrono::steady_clock::now();
        rig.sensor.SensorAbort();
        const auto back = returned.get_future().get();
        capture.join();
        state.SetIterationTime(std::chrono::duration<double>(back - aborted).count());
    }
}
BENCHMARK(BM_ModuleAbortPendingCapture)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The features of two captures of one finger and one of another, read
// through libfprint once.
struct MatchRig {
    std::array<uint8_t, 500> probe{}, genuine{}, impostor{};
    MatchRig() {
        ModuleRig rig;
        VirtualReader reader;
        int32_t length = 0;
        const std::pair<std::array<uint8_t, 500>*, std::vector<uint8_t>> captures[] = {
            {&probe, FingerImage(31, 0)}, {&genuine, FingerImage(31, 1)}, {&impostor, FingerImage(32, 0)}};
        for (const auto& [features, image] : captures)
            if (!reader.SendImage(image, kFingerImage) || rig.Capture(*features, length) != 0) Fail("capture failed");
    }
};

MatchRig& Matches() {
    static MatchRig rig;
    return rig;
}

void BM_CompareFeatureBytes(benchmark::State& state) {
    auto& m = Matches();
    for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(m.probe.data(), m.genuine.data(), m.probe.size()));
}
BENCHMARK(BM_CompareFeatureBytes);

void BM_MatchLibfprintMinutiae(benchmark::State& state, bool sameFinger) {
    auto& m = Matches();
    const auto probe = halvard::fingerprint::DecodeFeatures(m.probe);
    const auto reference = halvard::fingerprint::DecodeFeatures(sameFinger ? m.genuine : m.impostor);
    if (!probe || !reference) Fail("no features");
    for (auto _ : state) benchmark::DoNotOptimize(halvard::fingerprint::MatchFeatures(*probe, *reference));
    state.counters["minutiae"] = static_cast<double>(probe->minutiae.size());
}
BENCHMARK_CAPTURE(BM_MatchLibfprintMinutiae, same_finger, true);
BENCHMARK_CAPTURE(BM_MatchLibfprintMinutiae, other_finger, false);

}  // namespace

int main(int argc, char** argv) {
    UseVirtualReader();  // before libfprint looks for devices
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
