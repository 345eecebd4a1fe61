// Writing into the display (clipped), drawing it, and what every call does
// once the display is released.
#include "display_fixture.h"
#include "platform/dispatcher.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/resource_ids.h"

namespace {

using imaging_test::DisplayTest;
using imaging_test::Pattern;

// The rows of the display as a snapshot sees them.
std::vector<std::uint8_t> Rows() {
    auto snapshot = imaging::SnapshotImageDisplay();
    return snapshot ? snapshot->rows : std::vector<std::uint8_t>{};
}

using DisplayWrite = DisplayTest;

// A page whose image is larger than the display (another page was set up
// later) writes only what the display holds, and never its padding.
TEST_F(DisplayWrite, LargerImageIsClippedToTheDisplay) {
    imaging::SetupImageDisplay(7, 5);  // stride 8
    ASSERT_TRUE(imaging::CopyToDisplay(imaging_test::PatternImage(12, 10), 12, 10));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 40u);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 7; ++c) EXPECT_EQ(rows[r * 8 + c], Pattern(r, c)) << r << "," << c;
        EXPECT_EQ(rows[r * 8 + 7], 0) << "padding of row " << r;
    }

    ASSERT_TRUE(imaging::FillDisplay(255, 400, 400));
    const auto filled = Rows();
    ASSERT_EQ(filled.size(), 40u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(filled[r * 8 + c], c < 7 ? 255 : 0) << r << "," << c;
}

TEST_F(DisplayWrite, SmallerImageLeavesTheRestBlank) {
    imaging::SetupImageDisplay(8, 4);
    ASSERT_TRUE(imaging::CopyToDisplay(imaging_test::PatternImage(3, 2), 3, 2));
    const auto rows = Rows();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(rows[r * 8 + c], r < 2 && c < 3 ? Pattern(r, c) : imaging::kBlankGrey) << r << "," << c;
}

// A capture buffer shorter than its stated size is copied only as far as it goes.
TEST_F(DisplayWrite, ShortSourceCopiesOnlyItsWholeRows) {
    imaging::SetupImageDisplay(4, 4);
    auto pixels = imaging_test::PatternImage(4, 4);
    pixels.resize(4 * 2 + 3);  // two whole rows and part of a third
    ASSERT_TRUE(imaging::CopyToDisplay(pixels, 4, 4));
    const auto rows = Rows();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(rows[r * 4 + c], r < 2 ? Pattern(r, c) : imaging::kBlankGrey) << r << "," << c;
}

TEST_F(DisplayWrite, ClearMakesTheImageBlankAgain) {
    imaging::SetupImageDisplay(5, 3);
    imaging::FillDisplay(0, 5, 3);
    imaging::ClearImageDisplay();
    const auto rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], i % 8 < 5 ? 245 : 0) << i;
}

class HeadlessDispatcher : public platform::Dispatcher {
protected:
    void WakeGuiThread() override {}
};

class NoBoxes : public platform::MessageBoxPresenter {
public:
    void ShowWarning(std::string_view, std::string_view) override {}
};

class DisplayOnPage : public DisplayTest {
protected:
    HeadlessDispatcher dispatcher;
    NoBoxes boxes;
    platform::Window page{res::LoadDialog(IDD_KV560_PAGE), dispatcher, boxes};
};

TEST_F(DisplayOnPage, DrawReachesThePageOnlyWhenThereIsAnImage) {
    imaging::DrawImageDisplay(page, imaging::kBoxX, imaging::kBoxY);
    EXPECT_EQ(page.ImageDrawCount(), 0) << "never set up";
    imaging::SetupImageDisplay(256, 360);
    imaging::DrawImageDisplay(page, imaging::kBoxX, imaging::kBoxY);
    EXPECT_EQ(page.ImageDrawCount(), 1);
    imaging::ReleaseImageDisplay();
    imaging::DrawImageDisplay(page, imaging::kBoxX, imaging::kBoxY);
    EXPECT_EQ(page.ImageDrawCount(), 1);
}

// After a release (Exit while a loop still runs) every call is harmless, and
// the next Clear rebuilds the display at the size it had.
TEST_F(DisplayOnPage, ReleasedDisplayIgnoresWritesAndRebuildsOnClear) {
    imaging::SetupImageDisplay(181, 250);
    imaging::ReleaseImageDisplay();
    const auto pixels = imaging_test::PatternImage(181, 250);
    EXPECT_FALSE(imaging::CopyToDisplay(pixels, 181, 250));
    EXPECT_FALSE(imaging::FillDisplay(255, 181, 250));
    EXPECT_FALSE(imaging::SnapshotImageDisplay());
    EXPECT_TRUE(imaging::EncodeImageDisplay().empty());
    EXPECT_FALSE(imaging::DisplayPixels());
    const auto error = imaging::SaveImageDisplay(dir / "0001.bmp");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("0001.bmp"), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(dir / "0001.bmp"));

    imaging::ClearImageDisplay();
    const auto snapshot = imaging::SnapshotImageDisplay();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->width, 181);
    EXPECT_EQ(snapshot->height, 250);
    EXPECT_EQ(snapshot->rows[0], imaging::kBlankGrey);
}

// A thread holding the pixels may still copy, snapshot and save; it may not
// rebuild or release the memory it holds, nor wait on the GUI thread to draw.
TEST_F(DisplayOnPage, HolderOfThePixelsCanReadButNotRebuild) {
    imaging::SetupImageDisplay(6, 2);  // stride 8
    {
        imaging::DisplayPixels pixels;
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels.Width(), 6);
        EXPECT_EQ(pixels.Stride(), 8u);
        pixels.Rows()[0] = 9;
        EXPECT_TRUE(imaging::CopyToDisplay(std::vector<std::uint8_t>{1, 2}, 2, 1));
        EXPECT_EQ(imaging::SnapshotImageDisplay()->rows[1], 2);
        EXPECT_EQ(imaging::SaveImageDisplay(dir / "held.bmp"), std::nullopt);

        imaging::ClearImageDisplay();
        imaging::ReleaseImageDisplay();
        imaging::SetupImageDisplay(600, 600);
        imaging::DrawImageDisplay(page, imaging::kBoxX, imaging::kBoxY);
        EXPECT_EQ(pixels.Rows().size(), 16u);
        EXPECT_EQ(pixels.Rows()[0], 1) << "the held pixels stayed in place";
    }
    EXPECT_EQ(page.ImageDrawCount(), 0);
    imaging::ClearImageDisplay();  // allowed again once the pixels are let go
    EXPECT_EQ(imaging::SnapshotImageDisplay()->rows[0], imaging::kBlankGrey);
}

}  // namespace
