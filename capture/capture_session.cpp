/*
 * Runs one page's captures through its sensor module. A session owns work, feature and capture
 * buffers sized from the page's image size, and Capture fills them and judges the result by the
 * page's rules. The loop first sets the published feature length to 0, then registers the capture
 * buffer with the SDK; after that, each image lands in that buffer behind a four-byte header.
 * After a good capture the loop publishes the features and shows the image, and the copy for
 * checks and the small picture are taken from that same buffer.
 */
#include "capture/capture_session.h"

#include "platform/format.h"

#include <algorithm>
#include <mutex>

#include "feature_set.h"
#include "imaging/image_display.h"
#include "pages/base_page.h"
#include "sdk/sensor_modes.h"

namespace capture {

namespace {

constexpr std::array<std::string_view, 8> kVerdictTexts{
    "Normal state\r\n", "too fast\r\n",       "too slow\r\n",  "too right\r\n",
    "too left\r\n",     "quality is bad\r\n", "too short\r\n", "have water\r\n",
};

}  // namespace

std::optional<std::string_view> VerdictText(int32_t verdict) {
    // Verdicts outside 0..7, such as 8 or -1, get no text, so the loop logs no verdict line for
    // them.
    if (verdict < 0 || verdict >= static_cast<int32_t>(kVerdictTexts.size())) return std::nullopt;
    return kVerdictTexts[static_cast<std::size_t>(verdict)];
}

bool PageGone(pages::CBasePage& page) { return page.GetDispatcher().IsShutDown(); }

bool DrawsImageDirectly(const pages::CBasePage& page) { return page.Traits().drawsImageDirectly; }

CaptureSession::CaptureSession(pages::CBasePage& page)
    : page_(page),
      width_(page.State().imageWidth),
      height_(page.State().imageHeight),
      work1_(kWorkBufferSize1),
      work2_(kWorkBufferSize2),
      captureBuffer_(kCaptureHeaderSize + std::size_t(width_) * height_ + kCaptureSpareSize) {}

void CaptureSession::RegisterCaptureBuffer() {
    sdk::RegisterCaptureBuffer(page_.Sdk(), captureBuffer_.data());
}

// The width and height are read little-endian from bytes 0 and 1 (and 2 and 3). The buffer starts
// zeroed, so both read 0 until the module writes the header.
std::uint16_t CaptureSession::HeaderWidth() const {
    return static_cast<std::uint16_t>(captureBuffer_[0] | (captureBuffer_[1] << 8));
}

std::uint16_t CaptureSession::HeaderHeight() const {
    return static_cast<std::uint16_t>(captureBuffer_[2] | (captureBuffer_[3] << 8));
}

CaptureResult CaptureSession::Capture() {
    const int32_t r =
        page_.Sdk().CaptureImage(work1_.data(), work2_.data(), features_.data(), &featureLength_, kCaptureTimeoutMs);
    const sdk::Outcome outcome = page_.Rules().Judge(r);
    CaptureResult result;
    result.ok = outcome.ok;
    result.code = outcome.code;
    result.failureText = outcome.failureText;
    // A failure counts as a timeout only under the translated convention with reason 0; the loop
    // then logs "over time" in place of the code.
    result.timedOut =
        !outcome.ok && page_.Rules().Convention() == sdk::ResultConvention::Translated && outcome.reason == 0;
    return result;
}

std::span<const std::uint8_t> CaptureSession::Pixels() const {
    // Skips the header and stops before the spare bytes, so the span covers exactly the image.
    return std::span<const std::uint8_t>(captureBuffer_).subspan(kCaptureHeaderSize, std::size_t(width_) * height_);
}

void CaptureSession::ShowImage() {
    imaging::CopyToDisplay(Pixels(), width_, height_);
    if (DrawsImageDirectly(page_)) {
        DrawDisplay();
        return;
    }
    // Pages that do not draw the image themselves get the pixels through the SDK, and the loop
    // then invalidates the page.
    sdk::PassPixels(page_.Sdk(), captureBuffer_.data() + kCaptureHeaderSize);
}

void CaptureSession::ShowFailure() {
    if (!DrawsImageDirectly(page_)) return;
    imaging::FillDisplay(imaging::kWhite, width_, height_);
    DrawDisplay();
}

void CaptureSession::DrawDisplay() {
    // The page paints from the display whenever it repaints: the loop need
    // not wait for the drawing.
    pages::CBasePage& page = page_;
    page.GetDispatcher().Enqueue([&page] { imaging::DrawImageDisplay(page.Wnd(), imaging::kBoxX, imaging::kBoxY); });
}

int32_t CaptureSession::QueryFrameRate() { return sdk::FrameRate(page_.Sdk()); }

int32_t CaptureSession::QueryVerdict() { return sdk::SwipeVerdict(page_.Sdk()); }

void CaptureSession::PublishFeatures() {
    auto& store = page_.State().store;
    // Features and length change under one lock, so a reader on another thread never sees new
    // features with an old length.
    std::lock_guard lock(store.mutex);
    // After Exit the page holds no feature buffer: the features have nowhere to go.
    if (!store.features) return;
    *store.features = features_;
    store.featureLength = featureLength_;
}

void CaptureSession::PublishFeatureLength(int32_t length) {
    auto& store = page_.State().store;
    std::lock_guard lock(store.mutex);
    // The loop sets 0 before its first capture, so a length from an earlier run is not read with
    // new features.
    store.featureLength = length;
}

namespace {

// The minutiae of a feature set in the layout Halvard's modules share; 0 for
// features another module lays out its own way.
int MinutiaeIn(std::span<const std::uint8_t> features, int32_t length) {
    // A length past the buffer is cut to the buffer's size before decoding; a length of 0 or less,
    // or bytes that fail to decode, count as 0 minutiae.
    if (length <= 0) return 0;
    const auto set = halvard::fingerprint::DecodeFeatures(features.first(std::min(features.size(), std::size_t(length))));
    return set ? static_cast<int>(set->minutiae.size()) : 0;
}

}  // namespace

report::ImageToCheck CaptureSession::ImageForChecks() const {
    // The module interface names no resolution: every module hands out 500 dpi
    // frames, and the saved bitmaps say so.
    constexpr int kDpi = static_cast<int>(halvard::fingerprint::kDpi);
    return {Pixels(), width_, height_, kDpi, MinutiaeIn(features_, featureLength_)};
}

report::Thumbnail CaptureSession::Thumbnail() const { return report::MakeThumbnail(Pixels(), width_, height_); }

void ReportNoMemoryForImages(pages::CBasePage& page) {
    // Width and height are cast to unsigned to match the %u conversions.
    page.AppendLog(platform::Format("GetImage Error !!! not enough memory for %u x %u images\r\n",
                                    unsigned(page.State().imageWidth), unsigned(page.State().imageHeight)));
}

}  // namespace capture
