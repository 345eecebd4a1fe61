// Building, releasing, writing into and reading the process-wide display.
#include "imaging/image_display.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "imaging/bitmap_format.h"
#include "imaging/display_state.h"
#include "platform/window.h"

namespace imaging {
namespace {

using detail::DisplayLock;
using detail::State;

// Blank grey pixels, zero padding. Called with the lock held.
void BuildBlank(detail::DisplayState& s) {
    const std::size_t stride = RowStride(s.width);
    s.rows.clear();
    s.built = false;
    try {
        s.rows.assign(std::size_t(s.height) * stride, 0);
    } catch (const std::bad_alloc&) {
        // A size no memory can hold (a bogus size from the sensor) leaves no display
        // instead of ending the program; drawing and copying then do nothing.
        std::fprintf(stderr, "imaging: no memory for a %u x %u display\n", unsigned(s.width), unsigned(s.height));
        s.rows = {};
        return;
    }
    for (std::size_t row = 0; row < s.height; ++row)
        std::fill_n(s.rows.begin() + std::ptrdiff_t(row * stride), s.width, kBlankGrey);
    s.built = true;
}

}  // namespace

void SetupImageDisplay(std::uint16_t width, std::uint16_t height) {
    DisplayLock lock;
    if (lock.HeldByCaller()) return detail::ReportRefusedWhileHeld("SetupImageDisplay");
    auto& s = State();
    s.width = width;
    s.height = height;
    BuildBlank(s);
}

void ClearImageDisplay() {
    DisplayLock lock;
    if (lock.HeldByCaller()) return detail::ReportRefusedWhileHeld("ClearImageDisplay");
    BuildBlank(State());
}

void ReleaseImageDisplay() {
    DisplayLock lock;
    if (lock.HeldByCaller()) return detail::ReportRefusedWhileHeld("ReleaseImageDisplay");
    auto& s = State();
    s.built = false;
    s.rows = {};  // gives the memory back, unlike clear()
}

DisplayPixels::DisplayPixels() {
    auto& s = State();
    if (!detail::ThisThreadHoldsPixels()) lock_ = std::unique_lock(s.mutex);
    detail::EnterPixelAccess();
    if (!s.built) return;  // released: no rows and no size to write by
    rows_ = s.rows;
    width_ = s.width;
    height_ = s.height;
}

DisplayPixels::~DisplayPixels() { detail::LeavePixelAccess(); }

bool CopyToDisplay(std::span<const std::uint8_t> pixels, std::uint16_t width, std::uint16_t height) {
    DisplayLock lock;
    auto& s = State();
    if (!s.built) return false;
    if (width == 0) return true;
    // Clipped to the display, and to the rows the caller actually supplied.
    const std::size_t rows = std::min<std::size_t>({height, s.height, pixels.size() / width});
    const std::size_t columns = std::min(width, s.width);
    const std::size_t stride = RowStride(s.width);
    for (std::size_t r = 0; r < rows; ++r)
        std::copy_n(pixels.begin() + std::ptrdiff_t(r * width), columns, s.rows.begin() + std::ptrdiff_t(r * stride));
    return true;
}

bool FillDisplay(std::uint8_t value, std::uint16_t width, std::uint16_t height) {
    DisplayLock lock;
    auto& s = State();
    if (!s.built) return false;
    const std::size_t rows = std::min(height, s.height);
    const std::size_t columns = std::min(width, s.width);
    const std::size_t stride = RowStride(s.width);
    for (std::size_t r = 0; r < rows; ++r) std::fill_n(s.rows.begin() + std::ptrdiff_t(r * stride), columns, value);
    return true;
}

void DrawImageDisplay(platform::Window& page, int x, int y) {
    {
        DisplayLock lock;
        // Drawing waits for the GUI thread, which paints from a snapshot and so
        // needs this lock: waiting while holding it would never end.
        if (lock.HeldByCaller()) return detail::ReportRefusedWhileHeld("DrawImageDisplay");
        if (!State().built) return;
    }
    page.DrawImage(x, y);
}

std::optional<DisplaySnapshot> SnapshotImageDisplay() {
    DisplayLock lock;
    const auto& s = State();
    if (!s.built) return std::nullopt;
    DisplaySnapshot snapshot;
    snapshot.width = s.width;
    snapshot.height = s.height;
    snapshot.stride = RowStride(s.width);
    snapshot.rows = s.rows;
    snapshot.window = ChooseSourceWindow(s.width, s.height);
    return snapshot;
}

std::vector<std::uint8_t> EncodeImageDisplay() {
    DisplayLock lock;
    const auto& s = State();
    if (!s.built) return {};
    return EncodeGreyBitmap(s.width, s.height, s.rows);
}

}  // namespace imaging
