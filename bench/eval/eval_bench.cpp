// halvard-eval over an FVC-sized set (100 fingers x 8 impressions, 2,800
// genuine pairs and 4,950 impostor pairs of first impressions or 316,800 of
// all impressions), libfprint's matcher included or not, beside its parts in
// the same run: libfprint's detector alone over every image once (the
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
#include <string>
#include <vector>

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

EvalOptions Options(bool libfprint, bool allImpostors) {
    EvalOptions options;
    options.load = [](const std::filesystem::path& path) { return ReadGreyImage(path, 500); };
    options.libfprint = libfprint;
    options.allImpostors = allImpostors;
    return options;
}

void Report(benchmark::State& state, const EvaluationResult& r, double cpu) {
    const PairFigures& h = r.halvard.pairs;
    state.counters["images"] = static_cast<double>(r.usableImages);
    state.counters["genuine"] = h.operatingPoint.genuine;
    state.counters["impostor"] = h.operatingPoint.impostor;
    state.counters["eer_percent"] = h.rates ? h.rates->eer * 100 : -1;
    state.counters["us_per_comparison"] = r.halvard.microsPerComparison;
    state.counters["cpu_s"] = cpu;  // this process; libfprint's workers run in their own
    if (r.libfprint.ran) {
        const PairFigures& l = r.libfprint.pairs;
        state.counters["libfprint_s"] = r.libfprint.seconds;
        state.counters["libfprint_eer_percent"] = l.rates ? l.rates->eer * 100 : -1;
        state.counters["libfprint_fnmr_at_40_percent"] = l.operatingPoint.Fnmr() * 100;
    }
}

// The whole run as the program does it: with libfprint's matcher or without,
// on FVC's impostor pairs or on all of them (the program's default).
void BM_EvaluateSet(benchmark::State& state) {
    const SampleSet set = ScanSampleSet(SetFolder());
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        const EvaluationResult r = Evaluate(set, Options(state.range(0) != 0, state.range(1) != 0));
        Report(state, r, ProcessCpuSeconds() - cpu);
    }
}
BENCHMARK(BM_EvaluateSet)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"libfprint", "all_impostors"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
                if (auto minutiae = DetectMinutiae(grey, nullptr)) sets.push_back(ModuleFeatures(grey, *minutiae, halvard::fprint::kFrame));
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
        benchmark::DoNotOptimize(halvard::fingerprint::MatchFeatures(a, b));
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
            halvard::fingerprint::EncodeFeatures(ModuleFeatures(grey, DetectMinutiae(grey, nullptr).value(), halvard::fprint::kFrame), out);
            return out;
        };
        const auto a = features(1, 1), b = features(1, 2), c = features(1, 3);
        const auto enrolled = halvard::fingerprint::CreateEnrollmentTemplate({a, b, c}, halvard::fingerprint::EnrollType::ThreeCaptures);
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
        const auto result = halvard::fingerprint::MatchFeatureBuffers(probe, records.templ);
        score = result ? result->score : -1;
        benchmark::DoNotOptimize(score);
    }
    state.counters["score"] = score;
    state.counters["template_minutiae"] = records.templ[4];
    state.counters["probe_minutiae"] = probe[4];
    state.SetLabel(state.range(0) ? "same finger" : "other finger");
}
BENCHMARK(BM_IdentifyRealPrintRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Comparisons of two real prints: every pair of FVC2002_DB1_B's 80 images
// (10 fingers x 8 impressions; 280 pairs of one finger, 2,880 of two), in
// the folder HALVARD_REAL_PRINTS names or <checkout>/../shared/data/real-prints.
// Each comparison is timed on the thread's CPU clock: the median and the 90th
// percentile over the pairs are the figures (a mean would hide the spread of
// a matcher that gives up early on strangers).
struct RealPrintSet {
    std::vector<halvard::fingerprint::FeatureSet> sets;
    std::string problem;
    RealPrintSet() {
        const char* given = std::getenv("HALVARD_REAL_PRINTS");
        const std::filesystem::path folder = std::filesystem::path(given ? given : HALVARD_REAL_PRINTS_DIR) / "FVC2002_DB1_B";
        const SampleSet set = ScanSampleSet(folder);
        for (const auto& finger : set.fingers)
            for (const auto& sample : finger.impressions) {
                const LoadedImage image = ReadGreyImage(sample.path, 500);
                const halvard::fprint::GreyImage grey{image.pixels, image.size};
                if (auto minutiae = DetectMinutiae(grey, nullptr))
                    sets.push_back(ThroughFeatureBuffer(ModuleFeatures(grey, *minutiae, EvaluationFrame(image.size))));
            }
        if (sets.size() < 80) problem = folder.string() + ": the 80 images of FVC2002_DB1_B are not there";
    }
};

int64_t ThreadCpuNanos() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void ReportSpread(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
}

// One comparison as MatchFeatures makes it: both sets prepared for it.
void BM_RealPrintComparison(benchmark::State& state) {
    static const RealPrintSet real;
    if (!real.problem.empty()) return state.SkipWithError(real.problem.c_str());
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t a = 0; a < real.sets.size(); ++a)
        for (size_t b = a + 1; b < real.sets.size(); ++b) pairs.emplace_back(b, a);
    std::vector<double> micros;
    size_t i = 0;
    for (auto _ : state) {
        const auto [p, r] = pairs[i++ % pairs.size()];
        const int64_t start = ThreadCpuNanos();
        benchmark::DoNotOptimize(halvard::fingerprint::MatchFeatures(real.sets[p], real.sets[r]));
        micros.push_back(static_cast<double>(ThreadCpuNanos() - start) / 1000.0);
    }
    ReportSpread(state, micros);
}
BENCHMARK(BM_RealPrintComparison)->Iterations(3160)->Unit(benchmark::kMicrosecond);

// One record as Identify meets it: the probe prepared once, each record's
// template read from its buffer and compared.
void BM_RealPrintIdentifyRecord(benchmark::State& state) {
    static const RealPrintSet real;
    if (!real.problem.empty()) return state.SkipWithError(real.problem.c_str());
    std::vector<std::array<uint8_t, halvard::fingerprint::kFeatureBufferBytes>> records(real.sets.size());
    for (size_t r = 0; r < records.size(); ++r) halvard::fingerprint::EncodeFeatures(real.sets[r], records[r]);
    const halvard::fingerprint::PreparedFeatures probe(real.sets.back(), true);
    std::vector<double> micros;
    size_t i = 0;
    for (auto _ : state) {
        const auto& record = records[i++ % (records.size() - 1)];
        const int64_t start = ThreadCpuNanos();
        const auto reference = halvard::fingerprint::DecodeFeatures(record);
        benchmark::DoNotOptimize(halvard::fingerprint::MatchPrepared(probe, halvard::fingerprint::PreparedFeatures(*reference, false)));
        micros.push_back(static_cast<double>(ThreadCpuNanos() - start) / 1000.0);
    }
    ReportSpread(state, micros);
}
BENCHMARK(BM_RealPrintIdentifyRecord)->Iterations(2370)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
