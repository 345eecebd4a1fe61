// What saving a captured frame costs the capture loop: the atomic bitmap save
// (encode under the lock, temporary file, rename) against one plain write of
// the same bytes into the same directory, the floor any save must pay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "imaging/image_display.h"

namespace {

// Names the scratch directory after the process id, so two benchmark processes running at once
// write to different directories; create_directories leaves an existing one as it is.
std::filesystem::path ScratchDirectory() {
    auto dir = std::filesystem::temp_directory_path() / ("imaging_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void SetUpFrame(const benchmark::State& state) {
    // Width and height come from the Args pairs, e.g. {256, 360}; a value above 65535 would wrap
    // in the uint16_t cast.
    const auto width = static_cast<std::uint16_t>(state.range(0));
    const auto height = static_cast<std::uint16_t>(state.range(1));
    imaging::SetupImageDisplay(width, height);
    std::vector<std::uint8_t> frame(std::size_t(width) * height);
    // Fills the frame with i*13 truncated to a byte (i = 20 gives 260, stored as 4), so the pixels
    // vary across the frame.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 13);
    imaging::CopyToDisplay(frame, width, height);
}

void BM_SaveImageDisplay(benchmark::State& state) {
    SetUpFrame(state);
    const auto dir = ScratchDirectory();
    const auto path = dir / "0001.bmp";
    for (auto _ : state) {
        auto error = imaging::SaveImageDisplay(path);
        if (error) state.SkipWithError(error->c_str());
    }
    // Bytes per iteration are the encoded size, found by one more encode after the timed loop, so
    // that encode is not timed.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(imaging::EncodeImageDisplay().size()));
    imaging::ReleaseImageDisplay();
    std::filesystem::remove_all(dir);
}

void BM_PlainWriteBaseline(benchmark::State& state) {
    SetUpFrame(state);
    // Encodes once before the loop, so the timed work is only open, write and close of identical
    // bytes.
    const auto bytes = imaging::EncodeImageDisplay();
    const auto dir = ScratchDirectory();
    const auto path = dir / "0001.bmp";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const auto written = ::write(fd, bytes.data(), bytes.size());
        ::close(fd);
        // A failed open yields fd -1, on which write returns -1, so this check also catches open
        // failures.
        if (written != static_cast<ssize_t>(bytes.size())) state.SkipWithError("plain write failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    imaging::ReleaseImageDisplay();
    std::filesystem::remove_all(dir);
}

void BM_EncodeImageDisplay(benchmark::State& state) {
    SetUpFrame(state);
    // DoNotOptimize keeps the optimizer from discarding the encoding whose cost is measured.
    for (auto _ : state) benchmark::DoNotOptimize(imaging::EncodeImageDisplay());
    imaging::ReleaseImageDisplay();
}

// The KV560 frame and a large-area sensor frame.
BENCHMARK(BM_SaveImageDisplay)->Args({256, 360})->Args({512, 512});
BENCHMARK(BM_PlainWriteBaseline)->Args({256, 360})->Args({512, 512});
BENCHMARK(BM_EncodeImageDisplay)->Args({256, 360});

}  // namespace
