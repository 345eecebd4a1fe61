// The session record of a page left capturing for days.
//
// BM_RecordCapture: recording one capture (a loop's real entry: checks, a
// file name, a small picture of every saved image) into a record that is
// already full, so the oldest entry goes with each new one; against building
// and copying the same entry, the least any record must pay.
//
// BM_QueueCapture: what the capture loop pays to hand over a capture with its
// image, against copying the image.
//
// BM_ReportText: the page and the CSV of a full record (10,000 rows), the
// charts and pictures left out (they are drawn by Qt).
//
// BM_RecordMemory: the heap the record holds after N captures (counted by this
// program's operator new), per capture and in all; bounded, it stops growing
// once the table is full. Baseline in the same run: the bytes of the entries
// alone if every capture were kept.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "report/session_record.h"
#include "report/session_report.h"

namespace {

std::atomic<long long> liveBytes{0};

}  // namespace

// Counts the heap in use: each block carries its size in front of it.
void* operator new(std::size_t size) {
    void* block = std::malloc(size + 16);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    liveBytes += static_cast<long long>(size);
    return static_cast<char*>(block) + 16;
}
void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - 16;
    liveBytes -= static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

// A capture as the loop records it: the checks of a 256 x 360 image, every
// fourth one saved (with its picture), one in fifty with a stuck row.
report::CaptureEntry Entry(std::uint64_t i, std::optional<report::Thumbnail>& thumbnail) {
    report::CaptureEntry entry;
    entry.time = report::Clock::now();
    entry.iteration = static_cast<std::int32_t>(i);
    entry.frameRate = 250;
    entry.swipeSpeed = 10.0f;
    entry.verdict = static_cast<std::int32_t>(i % 8);
    entry.checks = {256, 360, 13.0, 18.3, 0.62, 147.5, 60, 200, 0.71, 41, {}, {}, static_cast<int>(i % 101)};
    if (i % 50 == 0) entry.checks.stuckRows = {17};
    thumbnail.reset();
    if (i % 4 == 0) {
        entry.savedBitmap = "0123.bmp";
        thumbnail = report::Thumbnail{68, 96, std::vector<std::uint8_t>(68 * 96, 128)};
    }
    return entry;
}

void Fill(report::SessionRecord& record, std::uint64_t captures) {
    std::optional<report::Thumbnail> thumbnail;
    for (std::uint64_t i = 0; i < captures; ++i) {
        auto entry = Entry(i, thumbnail);
        record.AddCapture(std::move(entry), std::move(thumbnail));
    }
}

void BM_RecordCapture(benchmark::State& state) {
    report::SessionRecord record;
    Fill(record, 2 * report::kCapturesKept);
    std::uint64_t i = 0;
    std::optional<report::Thumbnail> thumbnail;
    for (auto _ : state) {
        auto entry = Entry(i++, thumbnail);
        record.AddCapture(std::move(entry), std::move(thumbnail));
    }
}
BENCHMARK(BM_RecordCapture);

// What the capture loop pays to hand a capture with its 256 x 360 image to the
// record, whose own thread checks it: copying the image in, a lock and a
// wake-up. Handed over far faster than the checks run, most images go
// unchecked here (the counter says how many): that is the loop's cost when a
// sensor outruns the checks.
void BM_QueueCapture(benchmark::State& state) {
    report::SessionRecord record;
    std::vector<std::uint8_t> pixels(256 * 360);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(128 + 100 * std::sin(double(i % 256 + i / 256) * 0.7));
    std::uint64_t i = 0;
    std::optional<report::Thumbnail> thumbnail;
    for (auto _ : state) {
        auto entry = Entry(i++, thumbnail);
        entry.savedBitmap.clear();
        record.QueueCapture(std::move(entry), std::nullopt, report::ImageToCheck{pixels, 256, 360, 500, 40});
    }
    const auto totals = record.Snapshot().totals;
    state.counters["not_checked_share"] = double(totals.unchecked) / double(totals.captures);
}
BENCHMARK(BM_QueueCapture)->Unit(benchmark::kMicrosecond);

// Baseline of the same run: copying the image.
void BM_CopyImageBaseline(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(256 * 360, 128), copy;
    for (auto _ : state) {
        copy.assign(pixels.begin(), pixels.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyImageBaseline)->Unit(benchmark::kMicrosecond);

// Baseline: building the entry and moving it into a kept slot.
void BM_BuildEntryOnly(benchmark::State& state) {
    std::uint64_t i = 0;
    std::optional<report::Thumbnail> thumbnail;
    report::CaptureEntry slot;
    std::optional<report::Thumbnail> picture;
    for (auto _ : state) {
        slot = Entry(i++, thumbnail);
        picture = std::move(thumbnail);
        benchmark::DoNotOptimize(slot);
    }
}
BENCHMARK(BM_BuildEntryOnly);

void BM_ReportText(benchmark::State& state) {
    report::SessionRecord record;
    Fill(record, 2 * report::kCapturesKept);
    const report::ReportHeader header{"module", "device", "KV560", report::Clock::now(), {"Normal state"}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto session = record.Snapshot();
        const std::string html = report::SessionHtml(session, header, {}, "report.csv");
        const std::string csv = report::CaptureCsv(session, header);
        bytes = html.size() + csv.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB_written"] = double(bytes) / 1e6;
}
BENCHMARK(BM_ReportText)->Unit(benchmark::kMillisecond);

void BM_RecordMemory(benchmark::State& state) {
    const auto captures = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        const long long before = liveBytes;
        auto record = std::make_unique<report::SessionRecord>();
        Fill(*record, captures);
        const long long held = liveBytes - before;
        state.counters["held_MB"] = double(held) / 1e6;
        state.counters["held_bytes_per_capture"] = double(held) / double(captures);
        // Every capture kept, entries alone (no pictures, no strings): what an unbounded table would hold.
        state.counters["unbounded_entries_MB"] = double(captures * sizeof(report::CaptureEntry)) / 1e6;
        state.PauseTiming();
        record.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordMemory)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
