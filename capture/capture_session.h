// What the capture loop and the enrollment loop share: the buffers of one run,
// one capture with the page's result convention, showing the image, the
// sensor's swipe verdict and publishing the features to the page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_state.h"
#include "report/session_record.h"
#include "report/thumbnail.h"
#include "sdk/sensor_library.h"

namespace pages {
class CBasePage;
}

namespace capture {

inline constexpr int32_t kCaptureTimeoutMs = 5000;
inline constexpr std::size_t kWorkBufferSize1 = 22500;
inline constexpr std::size_t kWorkBufferSize2 = 9216;
inline constexpr std::size_t kCaptureHeaderSize = 4;  // 16-bit width, 16-bit height
inline constexpr std::size_t kCaptureSpareSize = 6;

// The log text for a swipe verdict; none for values outside 0 to 7.
std::optional<std::string_view> VerdictText(int32_t verdict);
inline constexpr int32_t kNormalVerdict = 0;

// True once the page's window can no longer be reached (the application is
// shutting down): a loop then ends without reporting.
bool PageGone(pages::CBasePage& page);

// KV560 and Attunement loops draw each image (and whiten a failed one) at
// once; the HT420 loops pass the pixels on with code 777 and repaint the page.
bool DrawsImageDirectly(const pages::CBasePage& page);

// The result of one capture as the page judges it.
struct CaptureResult {
    bool ok = false;
    std::string code;  // the failure code as the page shows it
    bool timedOut = false;  // HT420: the translated code 0
    std::string failureText;  // the module's words for a failure, read right after the capture
};

// The working storage of one loop run, allocated once when the run starts and
// released when it ends. The library writes the features into the run's own
// buffer; PublishFeatures hands them to the page under its lock, so handlers
// on the GUI thread never read a buffer that a capture is writing.
class CaptureSession {
public:
    explicit CaptureSession(pages::CBasePage& page);
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Hands the capture buffer to the library (it writes the image size into the header).
    void RegisterCaptureBuffer();
    std::uint16_t HeaderWidth() const;
    std::uint16_t HeaderHeight() const;

    CaptureResult Capture();
    // Copies the captured image into the display and shows it: drawn on the
    // KV560 and Attunement pages, passed on with code 777 on HT420.
    void ShowImage();
    // The display turns white after a failed capture (KV560, Attunement).
    void ShowFailure();

    int32_t QueryFrameRate();
    int32_t QueryVerdict();

    // The features (and their length as the library reported it).
    std::span<std::uint8_t, pages::kFeatureSize> Features() { return features_; }
    int32_t& FeatureLength() { return featureLength_; }
    // Copies the run's features and length into the page's feature buffer.
    void PublishFeatures();
    // Sets only the page's feature length (a run starts with none).
    void PublishFeatureLength(int32_t length);

    // The image just captured as the session record checks it: at the
    // modules' 500 dpi, with the minutiae its features hold.
    report::ImageToCheck ImageForChecks() const;
    // A small picture of that image for the session report.
    report::Thumbnail Thumbnail() const;

private:
    std::span<const std::uint8_t> Pixels() const;
    void DrawDisplay();  // in the page's image box, without waiting for the GUI thread

    pages::CBasePage& page_;
    std::uint16_t width_;
    std::uint16_t height_;
    std::vector<std::uint8_t> work1_;
    std::vector<std::uint8_t> work2_;
    std::vector<std::uint8_t> captureBuffer_;
    pages::FeatureBytes features_{};
    int32_t featureLength_ = 0;
};

// Logs that the run's buffers for the page's image size do not fit in memory.
void ReportNoMemoryForImages(pages::CBasePage& page);

}  // namespace capture
