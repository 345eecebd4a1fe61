// Identify's scan over 100,000 records with a matcher that costs nothing,
// against reading the same file once. Each benchmark measures the plain read
// in the same run and reports its own time as a multiple of it
// ("x_read_once").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <vector>

#include "enrollment/template_file.h"
#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

constexpr std::size_t kRecords = 100'000;
using Clock = std::chrono::steady_clock;

// A template file of kRecords records in the working directory.
void WriteTemplateFile() {
    std::ofstream out(enrollment::kTemplateFileName, std::ios::binary | std::ios::trunc);
    std::vector<char> record(enrollment::kRecordSize, 0);
    for (std::size_t i = 0; i < kRecords; ++i) {
        std::fill(record.begin(), record.begin() + 12, 0);
        std::copy_n("User", 4, record.begin());
        std::fill(record.begin() + 12, record.end(), static_cast<char>(i));
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
}

// The baseline: every byte of the file read once, in large blocks.
std::uint64_t ReadFileOnce() {
    const int fd = ::open(enrollment::kTemplateFileName, O_RDONLY | O_CLOEXEC);
    std::vector<char> block(1 << 20);
    std::uint64_t sum = 0;
    for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) sum += static_cast<unsigned char>(block[0]) + n;
    ::close(fd);
    return sum;
}

double SecondsOf(auto&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double BaselineSeconds() {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i) best = std::min(best, SecondsOf([] { benchmark::DoNotOptimize(ReadFileOnce()); }));
    return best;
}

// The file layer alone: every record streamed and handed to an inline matcher.
void BM_TemplateScan(benchmark::State& state) {
    testing_support::ScopedWorkingDirectory cwd;
    WriteTemplateFile();
    const double baseline = BaselineSeconds();
    double total = 0;
    for (auto _ : state) {
        const double seconds = SecondsOf([] {
            enrollment::TemplateFileReader reader;
            std::uint64_t matched = 0;
            while (auto record = reader.Next()) matched += record->templ[0] == 0xFF && record->templ[499] == 0;
            benchmark::DoNotOptimize(matched);
        });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["x_read_once"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_TemplateScan)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole Identify on a KV560 page: one MatchTemplate, one score query and
// one log line per record, no record matching. The scripted library records
// every call, so this includes that bookkeeping.
void BM_IdentifyOnPage(benchmark::State& state) {
    testing_support::PageFixture f(pages::PageKind::KV560);
    f.Open();
    WriteTemplateFile();
    f.fake.matchTemplate = [](const std::uint8_t*) { return -1; };
    const double baseline = BaselineSeconds();
    double total = 0;
    for (auto _ : state) {
        f.Click(IDC_CLEAR);
        f.fake.ClearCalls();
        const double seconds = SecondsOf([&] { f.Click(IDC_IDENTIFY); });
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (f.Text(IDC_USERNAME) != "Failed") state.SkipWithError("Identify did not scan the whole file");
    state.counters["x_read_once"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_IdentifyOnPage)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
