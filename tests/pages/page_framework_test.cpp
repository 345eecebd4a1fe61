// Clear, Exit and page release.
#include <gtest/gtest.h>

#include "imaging/image_display.h"
#include "resources/resource_ids.h"
#include "tests/support/page_fixture.h"

namespace {

using pages::PageKind;
using testing_support::PageFixture;

// The display is filled first, so that every pixel reading kBlankGrey afterwards shows Clear
// repainted the whole image.
TEST(PageFramework, ClearLeavesTheHeadingAndOneSpaceAndABlankImage) {
    for (auto kind : {PageKind::KV560, PageKind::Attunement, PageKind::HT420}) {
        PageFixture f(kind);
        f.Open();
        imaging::FillDisplay(0, 8, 6);
        f.Click(f.page->Ids().clear);
        EXPECT_EQ(f.Log(), "Sorrel Technology Inc.\r\n ");
        auto snapshot = imaging::SnapshotImageDisplay();
        ASSERT_TRUE(snapshot.has_value());
        // Pixels are addressed through the stride, so any padding past the width is not checked.
        for (std::size_t row = 0; row < snapshot->height; ++row)
            for (std::size_t col = 0; col < snapshot->width; ++col)
                ASSERT_EQ(snapshot->rows[row * snapshot->stride + col], imaging::kBlankGrey);
        // New text goes in before the trailing space, so the space stays at the end of the log.
        f.page->AppendLog("x\r\n");  // the caret stands behind the heading
        EXPECT_EQ(f.Log(), "Sorrel Technology Inc.\r\nx\r\n ");
    }
}

// Exit through IDCANCEL frees both buffers and releases the image display before the loop ends.
TEST(PageFramework, ExitReleasesBuffersAndEndsTheLoopWithTwo) {
    PageFixture f(PageKind::KV560);
    f.Open();
    f.Click(IDCANCEL);
    EXPECT_EQ(f.endLoopResult, 2);
    EXPECT_EQ(f.page->State().store.features, nullptr);
    EXPECT_EQ(f.page->State().store.templateCopy, nullptr);
    EXPECT_FALSE(imaging::SnapshotImageDisplay().has_value());
    // Destroying the page runs its release again on buffers that are already null.
    f.page.reset();  // the release after Exit finds nothing left to release
}

}  // namespace
