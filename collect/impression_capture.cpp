/*
 * Runs one capture with the page's sensor library, using buffers of its own, and fills a
 * JudgedCapture. Capture sizes those buffers from the page's image size and registers its capture
 * buffer with the library before calling CaptureImage. On success it reads the swipe verdict,
 * checks the raw pixels (counting minutiae from the returned features), turns the rows upright,
 * and hands the record to Judge. Judge names the verdict, applies the quality gate, and encodes a
 * kept image as PNG. CaptureAndJudge turns an out-of-memory exception into a failed capture.
 */
#include "collect/impression_capture.h"

#include <algorithm>
#include <new>

#include "capture_buffer.h"
#include "collect/grey_png.h"
#include "feature_set.h"
#include "pages/base_page.h"
#include "sdk/sensor_modes.h"

namespace collect {

namespace {

// What CaptureImage takes: two scratch areas of fixed sizes and a time-out,
// the same as the pages' captures.
constexpr std::size_t kScratch1Bytes = 22500;
constexpr std::size_t kScratch2Bytes = 9216;
constexpr std::int32_t kTimeoutMs = 5000;
constexpr std::size_t kHeaderBytes = halvard::fingerprint::kCaptureHeaderBytes;
constexpr std::size_t kSpareBytes = 6;  // behind the pixels, as the pages allocate it

// The time-out code depends on the page's result convention: translated results are compared with
// HT4_Timeout, all others with HSR_Timeout.
bool TimedOut(const sdk::ResultRules& rules, const sdk::Outcome& outcome) {
    return rules.Convention() == sdk::ResultConvention::Translated ? outcome.reason == HT4_Timeout
                                                                    : outcome.reason == HSR_Timeout;
}

// The minutiae of a feature set in the layout Halvard's modules share; 0 for
// features another module lays out its own way.
int MinutiaeIn(std::span<const std::uint8_t> features, std::int32_t length) {
    // A non-positive length gives 0 without decoding anything.
    if (length <= 0) return 0;
    // A length beyond the feature buffer is clipped to the buffer's size.
    const auto set = halvard::fingerprint::DecodeFeatures(features.first(std::min(features.size(), std::size_t(length))));
    return set ? static_cast<int>(set->minutiae.size()) : 0;
}

void Judge(JudgedCapture& capture, const CaptureRequest& request) {
    // A negative verdict would cast to a huge index, so the >= 0 test comes first; a verdict with
    // no name in the list leaves verdictName empty.
    const auto verdict = static_cast<std::size_t>(capture.sensorVerdict);
    if (capture.sensorVerdict >= 0 && verdict < request.verdictNames.size())
        capture.verdictName = request.verdictNames[verdict];
    capture.gate = JudgeImpression(capture.checks, capture.sensorVerdict, capture.verdictName, request.gate);
    if (capture.gate.keep) capture.png = EncodeGreyPng(capture.picture, capture.width, capture.height, kImageDpi);
    // After this line, png holds a value exactly when gate.keep is true.
    if (capture.gate.keep && !capture.png) capture.gate = {false, "the image could not be encoded as PNG"};
}

JudgedCapture Capture(pages::CBasePage& page, const CaptureRequest& request) {
    JudgedCapture capture;
    capture.width = page.State().imageWidth;
    capture.height = page.State().imageHeight;
    const std::size_t pixels = std::size_t(capture.width) * std::size_t(capture.height);
    // Returns before any library call, with result left at its default of Failed.
    if (pixels == 0) {
        capture.failure = "the reader gave no image size when the page was set up";
        return capture;
    }
    std::vector<std::uint8_t> scratch1(kScratch1Bytes), scratch2(kScratch2Bytes);
    // The buffer holds the header, then width * height pixels, then the spare bytes.
    std::vector<std::uint8_t> buffer(kHeaderBytes + pixels + kSpareBytes);
    pages::FeatureBytes features{};
    std::int32_t featureLength = 0;

    const sdk::SensorLibrary& library = page.Sdk();
    sdk::RegisterCaptureBuffer(library, buffer.data());
    const std::int32_t r =
        library.CaptureImage(scratch1.data(), scratch2.data(), features.data(), &featureLength, kTimeoutMs);
    const sdk::Outcome outcome = page.Rules().Judge(r);
    if (!outcome.ok) {
        capture.result = TimedOut(page.Rules(), outcome) ? JudgedCapture::Result::TimedOut : JudgedCapture::Result::Failed;
        // For example, code "X" with module text "Y" gives "X; Y"; with empty text the result is
        // just "X".
        capture.failure = outcome.code + (outcome.failureText.empty() ? "" : "; " + outcome.failureText);
        return capture;
    }
    capture.result = JudgedCapture::Result::Image;
    capture.sensorVerdict = sdk::SwipeVerdict(library);
    // A view of the pixels only, skipping the header.
    const std::span<const std::uint8_t> raw(buffer.data() + kHeaderBytes, pixels);
    capture.checks = halvard::quality::CheckImage(raw, capture.width, capture.height, int(kImageDpi),
                                                  MinutiaeIn(features, featureLength));
    // The buffer holds the bottom row first; the page shows it the other way up.
    capture.picture.resize(pixels);
    // picture was sized beforehand; TurnRows writes the rows in reverse order into it.
    halvard::fingerprint::TurnRows(raw, {capture.width, capture.height}, capture.picture);
    Judge(capture, request);
    return capture;
}

}  // namespace

JudgedCapture CaptureAndJudge(pages::CBasePage& page, const CaptureRequest& request) {
    try {
        // Any std::bad_alloc from the buffers, the row turn, or the PNG's reserve ends up here,
        // and the result stays Failed.
        return Capture(page, request);
    } catch (const std::bad_alloc&) {
        JudgedCapture capture;
        capture.failure = "not enough memory for " + std::to_string(page.State().imageWidth) + " x " +
                          std::to_string(page.State().imageHeight) + " images";
        return capture;
    }
}

}  // namespace collect
