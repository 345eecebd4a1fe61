// One comparison of a capture with a stored template, as Identify makes it
// for every record (both read from their 500-byte buffers), against copying
// the template record, in the same run. The renderer's finger gives about 50
// minutiae a side, more than a real reader's print keeps (25 to 70); the time
// grows with the product of the counts. Identify over 100,000 records within
// 5 s needs at most 50 us a comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "enrollment.h"
#include "finger_model.h"
#include "finger_pose.h"
#include "matcher.h"

namespace {

using namespace halvard::fingerprint;

constexpr ImageSize kFrame{384, 512};

FeatureSet Capture(int32_t finger, uint64_t poseSeed) {
    Rng rng(poseSeed);
    const Pose pose = RandomPose(rng);
    return MakeCaptureFeatures(MinutiaeInFrame(*CachedFingerModel(11, finger), pose, kFrame));
}

std::array<uint8_t, kFeatureBufferBytes> Buffer(const FeatureSet& set) {
    std::array<uint8_t, kFeatureBufferBytes> out{};
    EncodeFeatures(set, out);
    return out;
}

struct Pair {
    std::array<uint8_t, kFeatureBufferBytes> probe, templ;
};

Pair MakePair(bool genuine) {
    const FeatureSet a = Capture(1, 1), b = Capture(1, 2), c = Capture(1, 3);
    const auto templ = MergeIntoTemplate(a, {&b, &c});
    return {Buffer(Capture(genuine ? 1 : 2, 4)), Buffer(*templ)};
}

void BM_CompareWithTemplate(benchmark::State& state) {
    const Pair pair = MakePair(state.range(0) != 0);
    for (auto _ : state) {
        auto result = MatchFeatureBuffers(pair.probe, pair.templ);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(state.range(0) ? "genuine" : "impostor");
}
BENCHMARK(BM_CompareWithTemplate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The baseline: a template record copied out of the file's buffer.
void BM_CopyTemplate(benchmark::State& state) {
    const Pair pair = MakePair(true);
    std::array<uint8_t, kEnrollSlotBytes> record{};
    for (auto _ : state) {
        std::memcpy(record.data(), pair.templ.data(), pair.templ.size());
        benchmark::DoNotOptimize(record);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
