// The image display: the one process-wide 8-bit grey bitmap that every page
// draws in its image box at (12, 12) and that the capture loop saves as a
// numbered bitmap file.
//
// The module guards itself: every operation takes its lock, so no thread ever
// copies, draws or saves into released or smaller memory, and a page whose
// images are larger than the display never writes past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace imaging {

inline constexpr int kBoxWidth = 182;   // the display box on a page, in pixels
inline constexpr int kBoxHeight = 273;
inline constexpr int kBoxX = 12;        // where pages draw it
inline constexpr int kBoxY = 12;
inline constexpr std::uint8_t kBlankGrey = 245;
inline constexpr std::uint8_t kWhite = 255;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kPaletteSize = 1024;
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;  // 1078

// The part of the bitmap that is stretched into the box: the largest window
// with the box's aspect ratio, centred. left and bottom count from the
// bitmap's left edge and bottom row.
struct SourceWindow {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SourceWindow&) const = default;
};
SourceWindow ChooseSourceWindow(int displayWidth, int displayHeight);

// Row stride: the width rounded up to a multiple of 4.
constexpr std::size_t RowStride(std::uint16_t width) { return (std::size_t(width) + 3) / 4 * 4; }

// Resizes the display and makes it blank grey.
void SetupImageDisplay(std::uint16_t width, std::uint16_t height);
// Rebuilds the display blank grey at the stored size.
void ClearImageDisplay();
// Releases the bitmap; drawing then draws nothing, copying copies nothing.
void ReleaseImageDisplay();

// Locked access to the display's pixel rows (first row in memory is the
// bottom row on screen). Empty when the display is released.
// Other imaging calls made by the thread that holds a DisplayPixels run under
// the lock it already holds; those that would resize, release or wait on the
// GUI thread (Setup, Clear, Release, Draw) are refused there with a message.
class DisplayPixels {
public:
    DisplayPixels();
    ~DisplayPixels();
    DisplayPixels(const DisplayPixels&) = delete;
    DisplayPixels& operator=(const DisplayPixels&) = delete;
    DisplayPixels(DisplayPixels&&) = delete;
    DisplayPixels& operator=(DisplayPixels&&) = delete;
    std::span<std::uint8_t> Rows() const { return rows_; }
    std::uint16_t Width() const { return width_; }
    std::uint16_t Height() const { return height_; }
    std::size_t Stride() const { return RowStride(width_); }
    explicit operator bool() const { return !rows_.empty(); }

private:
    std::unique_lock<std::mutex> lock_;
    std::span<std::uint8_t> rows_;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
};

// Copies a captured image (width bytes per row, row 0 first, no padding) into
// the display: row r of the image becomes row r in memory. Copies no more
// rows or columns than the display holds. False when there is no display.
bool CopyToDisplay(std::span<const std::uint8_t> pixels, std::uint16_t width, std::uint16_t height);
// Sets width x height pixels (clipped to the display) to one grey level,
// e.g. white after a failed capture.
bool FillDisplay(std::uint8_t value, std::uint16_t width, std::uint16_t height);

// Draws the display into the page's box at (x, y): the page's view repaints it.
void DrawImageDisplay(platform::Window& page, int x, int y);

// Writes the display as a bitmap file (created anew or truncated).
// Returns an error text when it cannot be written whole.
std::optional<std::string> SaveImageDisplay(const std::filesystem::path& fileName);

// A consistent copy of the display for painting (GUI thread) and tests.
struct DisplaySnapshot {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> rows;  // height rows of stride bytes, bottom row first
    SourceWindow window;
};
std::optional<DisplaySnapshot> SnapshotImageDisplay();

// The bytes a saved file would hold (file header, info header, palette, pixels).
std::vector<std::uint8_t> EncodeImageDisplay();

}  // namespace imaging
