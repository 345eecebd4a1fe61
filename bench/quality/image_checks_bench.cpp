// What the checks cost the capture loop per image: CheckImage on a rendered
// finger against copying the same image, the floor of any work per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "finger_pose.h"
#include "finger_renderer.h"
#include "quality/image_checks.h"

namespace {

std::vector<uint8_t> Finger(const benchmark::State& state) {
    const halvard::fingerprint::ImageSize frame{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    std::vector<uint8_t> pixels(frame.Pixels());
    halvard::fingerprint::RenderFinger(16, 3, halvard::fingerprint::Pose{}, 5, frame, pixels);
    return pixels;
}

void BM_CheckImage(benchmark::State& state) {
    const std::vector<uint8_t> pixels = Finger(state);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(halvard::quality::CheckImage(pixels, width, height, 500, 40));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void BM_CopyImageBaseline(benchmark::State& state) {
    const std::vector<uint8_t> pixels = Finger(state);
    std::vector<uint8_t> copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

// The KV560 frame and the libfprint module's frame.
BENCHMARK(BM_CheckImage)->Args({256, 360})->Args({384, 512})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyImageBaseline)->Args({256, 360})->Args({384, 512})->Unit(benchmark::kMicrosecond);

}  // namespace
