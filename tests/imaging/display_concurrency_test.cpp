// A capture loop of one page copies, saves and holds the pixels while the GUI
// thread of another page rebuilds, resizes and releases the display. Every
// snapshot and every saved file must be whole. Run under ThreadSanitizer and
// AddressSanitizer to catch use of released or smaller memory.
#include <atomic>
#include <chrono>
#include <thread>

#include "display_fixture.h"

namespace {

using imaging_test::DisplayTest;
using imaging_test::Le;

using DisplayConcurrency = DisplayTest;

TEST_F(DisplayConcurrency, LoopAndRebuildsNeverSeeATornDisplay) {
    const auto large = imaging_test::PatternImage(256, 360);
    imaging::SetupImageDisplay(256, 360);
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0};

    std::thread capture([&] {
        for (int i = 0; !stop; ++i) {
            imaging::CopyToDisplay(large, 256, 360);  // the larger page's image
            imaging::FillDisplay(255, 256, 360);
            {
                imaging::DisplayPixels pixels;
                if (pixels) {
                    ASSERT_EQ(pixels.Rows().size(), pixels.Stride() * pixels.Height());
                    pixels.Rows().back() = 1;
                }
            }
            const auto path = dir / ("loop" + std::to_string(i % 3) + ".bmp");
            if (!imaging::SaveImageDisplay(path)) {
                const auto bytes = imaging_test::ReadFile(path);
                ASSERT_GE(bytes.size(), 1078u);
                ASSERT_EQ(Le(bytes, 2, 4), bytes.size());
                ASSERT_EQ(Le(bytes, 34, 4), bytes.size() - 1078) << "image size field";
                ++saved;
            }
        }
    });

    // Keep rebuilding until the loop has saved a good number of frames in between.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; (i < 300 || saved < 30) && std::chrono::steady_clock::now() < deadline; ++i) {
        switch (i % 4) {
            case 0: imaging::SetupImageDisplay(181, 250); break;
            case 1: imaging::ClearImageDisplay(); break;
            case 2: imaging::ReleaseImageDisplay(); break;
            case 3: imaging::SetupImageDisplay(256, 360); break;
        }
        if (auto snapshot = imaging::SnapshotImageDisplay()) {
            ASSERT_EQ(snapshot->rows.size(), snapshot->stride * snapshot->height);
        }
        std::this_thread::yield();
    }
    stop = true;
    capture.join();
    EXPECT_GE(saved.load(), 30);
}

}  // namespace
