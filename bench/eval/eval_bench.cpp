// halvard-eval over an FVC-sized set (100 fingers x 8 impressions, 2,800
// genuine and 4,950 impostor pairs), libfprint's matcher included, beside its
// parts in the same run: libfprint's detector alone over every image once (the
// least the features can cost), and one comparison of Halvard's matcher
// beside copying a template; the same comparison for Identify's real case, a
// template enrolled from a real reader's print against one more capture.
//
// The set is drawn once into a temporary folder, or read from the folder
// HALVARD_EVAL_BENCH_SET names (a real set, for instance).
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "enrollment.h"
#include "eval/evaluation.h"
#include "eval/image_features.h"
#include "eval/image_file.h"
#include "eval/parallel.h"
#include "finger_set.h"
#include "fprint_sensor.h"
#include "matcher.h"
#include "recorded_prints.h"

namespace {

using namespace halvard::eval;

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The set, drawn on first use and removed at exit.
const std::filesystem::path& SetFolder() {
    static std::unique_ptr<eval_test::TempFolder> drawn;
    static const std::filesystem::path folder = [] {
        if (const char* given = std::getenv("HALVARD_EVAL_BENCH_SET")) return std::filesystem::path(given);
        drawn = std::make_unique<eval_test::TempFolder>("eval-bench");
        eval_test::FingerSetSpec spec;
        spec.fingers = 100;
        spec.impressions = 8;
        spec.range = eval_test::FvcLikeImpressions();
        if (!eval_test::WriteFingerSet(drawn->Path(), spec)) {
            std::fprintf(stderr, "eval bench: the set could not be written\n");
            std::exit(1);
        }
        return drawn->Path();
    }();
    return folder;
}

EvalOptions Options(bool libfprint) {
    EvalOptions options;
    options.load = [](const std::filesystem::path& path) { return ReadGreyImage(path, 500); };
    options.libfprint = libfprint;
    return options;
}

void Report(benchmark::State& state, const EvaluationResult& r, double cpu) {
    state.counters["images"] = static_cast<double>(r.usableImages);
    state.counters["genuine"] = r.halvard.operatingPoint.genuine;
    state.counters["impostor"] = r.halvard.operatingPoint.impostor;
    state.counters["eer_percent"] = r.halvard.rates ? r.halvard.rates->eer * 100 : -1;
    state.counters["us_per_comparison"] = r.halvard.microsPerComparison;
    state.counters["cpu_s"] = cpu;
    if (r.libfprint.ran) {
        state.counters["libfprint_s"] = r.libfprint.seconds;
        state.counters["libfprint_genuine"] = r.libfprint.operatingPoint.genuine;
        state.counters["libfprint_impostor"] = r.libfprint.operatingPoint.impostor;
        state.counters["libfprint_fnmr_percent"] = r.libfprint.operatingPoint.Fnmr() * 100;
    }
}

// The whole run as the program does it.
void BM_EvaluateSet(benchmark::State& state) {
    const SampleSet set = ScanSampleSet(SetFolder());
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        const EvaluationResult r = Evaluate(set, Options(state.range(0) != 0));
        Report(state, r, ProcessCpuSeconds() - cpu);
    }
}
BENCHMARK(BM_EvaluateSet)->Arg(1)->Arg(0)->ArgName("libfprint")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Baseline: reading every image and libfprint's detector over it once, on
// both cores: what any run over these images costs at least.
void BM_ReadAndDetectOnce(benchmark::State& state) {
    const SampleSet set = ScanSampleSet(SetFolder());
    std::vector<std::filesystem::path> files;
    for (const auto& finger : set.fingers)
        for (const auto& sample : finger.impressions) files.push_back(sample.path);
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        ParallelFor(files.size(), EvalOptions{}.threads, [&](size_t i) {
            const LoadedImage image = ReadGreyImage(files[i], 500);
            benchmark::DoNotOptimize(DetectMinutiae({image.pixels, image.size}, nullptr));
        });
        state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
    }
    state.counters["images"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ReadAndDetectOnce)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One comparison of Halvard's matcher on these images' features, and copying
// a template beside it.
struct Features {
    std::vector<halvard::fingerprint::FeatureSet> sets;
    Features() {
        const SampleSet set = ScanSampleSet(SetFolder());
        for (size_t f = 0; f < 10 && f < set.fingers.size(); ++f)
            for (const auto& sample : set.fingers[f].impressions) {
                const LoadedImage image = ReadGreyImage(sample.path, 500);
                const halvard::fprint::GreyImage grey{image.pixels, image.size};
                if (auto minutiae = DetectMinutiae(grey, nullptr)) sets.push_back(ModuleFeatures(grey, *minutiae));
            }
    }
};

const Features& SomeFeatures() {
    static const Features features;
    return features;
}

void BM_HalvardComparison(benchmark::State& state) {
    const auto& sets = SomeFeatures().sets;
    size_t i = 0;
    for (auto _ : state) {
        const auto& a = sets[i % sets.size()];
        const auto& b = sets[(i * 7 + 3) % sets.size()];
        benchmark::DoNotOptimize(halvard::fingerprint::MatchFeatures(a, b, halvard::fprint::kFrame));
        ++i;
    }
}
BENCHMARK(BM_HalvardComparison)->Unit(benchmark::kMicrosecond);

void BM_CopyTemplate(benchmark::State& state) {
    const auto& sets = SomeFeatures().sets;
    size_t i = 0;
    for (auto _ : state) {
        halvard::fingerprint::FeatureSet copy = sets[i++ % sets.size()];
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyTemplate)->Unit(benchmark::kMicrosecond);

// The densest real print of the recordings (vfs0050: 60 to 80 minutiae a
// capture) enrolled from impressions 1 to 3, as Identify meets it: the
// template and a probe in their 500-byte buffers, the probe another
// impression of that finger or egis0570's print.
struct RealPrintRecords {
    std::array<uint8_t, halvard::fingerprint::kFeatureBufferBytes> templ{}, genuine{}, impostor{};
    RealPrintRecords() {
        const auto prints = fprint_test::RecordedPrints();
        const auto features = [&](size_t print, int impression) {
            const auto upright = fprint_test::UprightPrint(prints[print]);
            if (!upright) std::abort();
            const auto image = fprint_test::RealImpression(*upright, static_cast<int>(print), impression, 1);
            const halvard::fprint::GreyImage grey{image.pixels, image.size};
            std::array<uint8_t, halvard::fingerprint::kFeatureBufferBytes> out{};
            halvard::fingerprint::EncodeFeatures(ModuleFeatures(grey, DetectMinutiae(grey, nullptr).value()), out);
            return out;
        };
        const auto a = features(1, 1), b = features(1, 2), c = features(1, 3);
        const auto enrolled = halvard::fingerprint::CreateEnrollmentTemplate({a, b, c}, halvard::fingerprint::EnrollType::ThreeCaptures,
                                                                             halvard::fprint::kFrame);
        if (!enrolled.templ) std::abort();
        halvard::fingerprint::EncodeFeatures(*enrolled.templ, templ);
        genuine = features(1, 6);
        impostor = features(0, 6);
    }
};

void BM_IdentifyRealPrintRecord(benchmark::State& state) {
    static const RealPrintRecords records;
    const auto& probe = state.range(0) ? records.genuine : records.impostor;
    int score = 0;
    for (auto _ : state) {
        const auto result = halvard::fingerprint::MatchFeatureBuffers(probe, records.templ, halvard::fprint::kFrame);
        score = result ? result->score : -1;
        benchmark::DoNotOptimize(score);
    }
    state.counters["score"] = score;
    state.counters["template_minutiae"] = records.templ[4];
    state.counters["probe_minutiae"] = probe[4];
    state.SetLabel(state.range(0) ? "same finger" : "other finger");
}
BENCHMARK(BM_IdentifyRealPrintRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
