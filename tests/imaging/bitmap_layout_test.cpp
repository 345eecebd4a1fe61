// The bytes of a saved bitmap and the drawn source window, for image sizes
// whose widths are and are not multiples of 4.
#include <QImage>

#include "display_fixture.h"

namespace {

using imaging_test::DisplayTest;
using imaging_test::Le;
using imaging_test::Pattern;

struct LayoutCase {
    std::uint16_t width;
    std::uint16_t height;
    std::size_t stride;
    imaging::SourceWindow window;
};

// 256 x 360: image size 92160, file size 93238. Widths 181 and 3 pad their rows.
const LayoutCase kCases[] = {
    {256, 360, 256, {8, 0, 240, 360}},   // taller than wide, but wider than the box: cut the sides
    {192, 96, 192, {64, 0, 64, 96}},     // much wider than the box
    {182, 273, 184, {0, 0, 182, 273}},   // the box's own size: one to one
    {181, 250, 184, {7, 0, 167, 250}},
    {100, 400, 100, {0, 125, 100, 150}}, // taller than the box: cut top and bottom
    {3, 2, 4, {1, 0, 1, 2}},
};

class BitmapLayout : public DisplayTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(BitmapLayout, HeadersPaletteAndBlankRows) {
    const auto& c = GetParam();
    imaging::SetupImageDisplay(c.width, c.height);
    const auto file = imaging::EncodeImageDisplay();
    const std::size_t imageSize = c.stride * c.height;
    ASSERT_EQ(file.size(), 1078 + imageSize);

    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le(file, 2, 4), file.size());
    EXPECT_EQ(Le(file, 6, 4), 0u);  // both reserved words
    EXPECT_EQ(Le(file, 10, 4), 1078u);
    const std::size_t info = 14;
    EXPECT_EQ(Le(file, info + 0, 4), 40u);
    EXPECT_EQ(Le(file, info + 4, 4), c.width);
    EXPECT_EQ(Le(file, info + 8, 4), c.height);
    EXPECT_EQ(Le(file, info + 12, 2), 1u);
    EXPECT_EQ(Le(file, info + 14, 2), 8u);
    EXPECT_EQ(Le(file, info + 16, 4), 0u);
    EXPECT_EQ(Le(file, info + 20, 4), imageSize);
    EXPECT_EQ(Le(file, info + 24, 4), 19685u);
    EXPECT_EQ(Le(file, info + 28, 4), 19685u);
    EXPECT_EQ(Le(file, info + 32, 4), 0u);
    EXPECT_EQ(Le(file, info + 36, 4), 0u);
    for (std::uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(Le(file, 54 + 4 * i, 4), i | i << 8 | i << 16) << "palette entry " << i;

    for (std::size_t row = 0; row < c.height; ++row)
        for (std::size_t col = 0; col < c.stride; ++col)
            ASSERT_EQ(file[1078 + row * c.stride + col], col < c.width ? 245 : 0) << row << "," << col;
}

TEST_P(BitmapLayout, SourceWindowKeepsTheBoxRatioCentred) {
    const auto& c = GetParam();
    EXPECT_EQ(imaging::ChooseSourceWindow(c.width, c.height), c.window);
    imaging::SetupImageDisplay(c.width, c.height);
    const auto snapshot = imaging::SnapshotImageDisplay();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->window, c.window);
    EXPECT_EQ(snapshot->stride, c.stride);
    EXPECT_EQ(snapshot->rows.size(), c.stride * c.height);
}

// Capture row 0 is the first row in the file, which a reader shows at the bottom.
TEST_P(BitmapLayout, SavedFileDecodesWithRowZeroAtTheBottom) {
    const auto& c = GetParam();
    imaging::SetupImageDisplay(c.width, c.height);
    ASSERT_TRUE(imaging::CopyToDisplay(imaging_test::PatternImage(c.width, c.height), c.width, c.height));
    const auto path = dir / "0001.bmp";
    ASSERT_EQ(imaging::SaveImageDisplay(path), std::nullopt);

    const auto bytes = imaging_test::ReadFile(path);
    EXPECT_EQ(bytes, imaging::EncodeImageDisplay());
    EXPECT_EQ(Le(bytes, 2, 4), bytes.size());

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(path.string()), "BMP"));
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    for (int row = 0; row < c.height; ++row)
        for (int col = 0; col < c.width; ++col)
            ASSERT_EQ(qGray(image.pixel(col, c.height - 1 - row)), Pattern(row, col)) << row << "," << col;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapLayout, testing::ValuesIn(kCases), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

TEST(SourceWindow, NoWindowForAnEmptyDisplay) {
    EXPECT_EQ(imaging::ChooseSourceWindow(0, 0), imaging::SourceWindow{});
    EXPECT_EQ(imaging::ChooseSourceWindow(0, 100), imaging::SourceWindow{});
}

}  // namespace
